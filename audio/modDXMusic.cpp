#include "audio/modDXMusic.h"

#include "audio/modDXMusicState.h"

#include <cstdint>

namespace modDXMusic {

std::shared_ptr<DirectX7> DX;
std::shared_ptr<DirectMusicLoader> Loader;
std::shared_ptr<DirectMusicPerformance> Perf;
std::shared_ptr<DirectMusicSegment> Segment;
std::shared_ptr<DirectMusicSegmentState> SegmentState;
bool MusicReady = false;

void InitMusic() {
    // Any failure leaves the engine not ready; objects already replaced stay replaced.
    MusicReady = false;
    if (!DX)
        DX = std::make_shared<DirectX7>();
    Loader = DX->DirectMusicLoaderCreate();
    if (!Loader)
        return;
    Perf = DX->DirectMusicPerformanceCreate();
    if (!Perf)
        return;
    if (!Perf->Init(nullptr, 0))
        return;
    if (!Perf->SetPort(-1, 80))
        return;
    if (!Perf->SetMasterAutoDownload(true))
        return;
    if (!Perf->SetMasterVolume(-900))
        return;
    MusicReady = true;
}

void LoadMusic(uint8_t Index) {
    if (!MusicReady)
        return;
    if (Index > 5)
        return;
    const std::string path = MusicFolder + MusicFiles[Index];
    if (Segment && SegmentState && Perf->IsPlaying(Segment, SegmentState))
        Perf->Stop(Segment, SegmentState, 0, 0);
    Loader.reset();
    if (!DX)
        DX = std::make_shared<DirectX7>();
    Loader = DX->DirectMusicLoaderCreate();
    if (!Loader)
        return;
    // The file is read behind this call; when it turns out to be no piece, the new segment
    // plays the one loaded before.
    auto loaded = Loader->LoadSegment(path, Segment);
    if (!loaded)
        return; // the piece loaded before stays
    Segment = std::move(loaded);
    const std::size_t slash = path.rfind('/');
    if (!Loader->SetSearchDirectory(slash == std::string::npos ? std::string()
                                                               : path.substr(0, slash + 1)))
        return;
    Segment->SetStandardMidiFile();
}

void PlayMusic() {
    if (!MusicReady || !Segment)
        return;
    if (Perf->IsPlaying(Segment, SegmentState))
        return;
    if (!Segment->SetStartPoint(0))
        return;
    auto started = Perf->PlaySegment(Segment, 0, 0);
    if (started)
        SegmentState = std::move(started);
}

void StopMusic() {
    if (MusicReady && SegmentState)
        Perf->Stop(Segment, SegmentState, 0, 0);
}

void SetMusicVolume(int16_t Vol) {
    if (!MusicReady)
        return;
    // 16-bit arithmetic: a step that leaves the 16-bit range is an overflow, which ends the
    // operation silently (callers pass 0..100, far inside it). The result is widened with its
    // sign.
    auto fits = [](int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    const int32_t product = int32_t(Vol) * 42;
    if (!fits(product) || !fits(product - 3000))
        return;
    const int16_t hundredths = static_cast<int16_t>(product - 3000);
    Perf->SetMasterVolume(static_cast<int32_t>(hundredths));
}

void CloseMusic() {
    StopMusic();
    Perf.reset();
    Loader.reset();
    MusicReady = false;
}

} // namespace modDXMusic
