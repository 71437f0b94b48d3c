// Feeds arbitrary bytes to the music loader as a file and plays whatever it accepts through
// the mixer, offline. An input whose first byte is odd is written as it stands; one whose first
// byte is even has its other bytes framed as the single track of a format-0 file (header,
// track chunk, end of track), so that most of those reach the player. The SoundFont is loaded once
// per process. Each accepted input is played for ZOBRAK_FUZZ_MIDI_FRAMES frames (default 1024,
// about 23 ms) and then stopped, so that 200000 runs stay within a few minutes even for inputs that
// start hundreds of notes at once.

#include "audio/AudioDevice.h"
#include "audio/DirectMusic.h"
#include "audio/Mixer.h"
#include "audio/PieceReader.h"
#include "audio/SynthEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string path;
std::shared_ptr<DirectMusicPerformance> perf;
DirectMusicLoader loader;
int frames = 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The small General MIDI SoundFont loads in a fraction of a second.
    const char* small = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::getenv("ZOBRAK_SOUNDFONT") && std::filesystem::exists(small))
        setenv("ZOBRAK_SOUNDFONT", small, 1);
    if (const char* f = std::getenv("ZOBRAK_FUZZ_MIDI_FRAMES"))
        frames = std::max(0, std::atoi(f));
    zobrak::audio::testing::UseOfflineOutput(true);
    // Each input goes through a file, as music does: in memory where the system offers it.
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path dir =
        std::filesystem::is_directory(shm) && access(shm.c_str(), W_OK) == 0
            ? shm
            : std::filesystem::temp_directory_path();
    path = (dir / ("zobrak-fuzz-midi-" + std::to_string(getpid()) + ".mid")).string();
    perf = DirectX7().DirectMusicPerformanceCreate();
    if (!perf->Init(nullptr, 0) || !zobrak::audio::testing::WaitForSynth() ||
        !perf->SetPort(-1, 80) || !perf->SetMasterVolume(1200)) {
        std::fprintf(stderr, "fuzz_midi: no SoundFont at %s\n",
                     zobrak::audio::SoundFontPath().c_str());
        std::abort();
    }
    std::atexit([] { std::filesystem::remove(path); });
    return 0;
}

std::vector<uint8_t> framed(const uint8_t* data, size_t size) {
    const uint32_t n = uint32_t(size + 4);
    std::vector<uint8_t> file = {'M',
                                 'T',
                                 'h',
                                 'd',
                                 0,
                                 0,
                                 0,
                                 6,
                                 0,
                                 0,
                                 0,
                                 1,
                                 0x00,
                                 0x60,
                                 'M',
                                 'T',
                                 'r',
                                 'k',
                                 uint8_t(n >> 24),
                                 uint8_t(n >> 16),
                                 uint8_t(n >> 8),
                                 uint8_t(n)};
    file.insert(file.end(), data, data + size);
    file.insert(file.end(), {0x00, 0xFF, 0x2F, 0x00});
    return file;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file;
    if (size > 0 && data[0] % 2 == 0)
        file = framed(data + 1, size - 1);
    else
        file.assign(data, data + size);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (!file.empty())
            std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    } else {
        return 0;
    }
    auto segment = loader.LoadSegment(path);
    if (!segment)
        return 0;
    // The file is read behind the load: play it once it is.
    zobrak::audio::testing::WaitForPieces();
    segment->SetStandardMidiFile();
    segment->SetStartPoint(0);
    auto& mixer = zobrak::audio::Mixer::global();
    auto state = perf->PlaySegment(segment, 0, 0);
    if (!state)
        return 0;
    std::vector<float> out = mixer.render(frames);
    for (float s : out)
        if (!(s >= -1.0f && s <= 1.0f))
            std::abort(); // the soft clip holds every sample in range, NaN included
    perf->IsPlaying(segment, state);
    perf->Stop(segment, state, 0, 0);
    mixer.render(zobrak::audio::Mixer::kMusicFadeFrames);
    return 0;
}
