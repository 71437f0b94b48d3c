/*
 * Provides a DirectMusic-style loader, segment and performance on top of the program's Mixer and
 * PieceLoad. LoadSegment checks the file's entry and hands the path to PieceLoad::Read, whose load
 * the new segment holds along with a start point. A performance must get Init first, which opens
 * the audio output and starts the SoundFont load; until then every other call fails or answers
 * false. PlaySegment turns a segment's load into a mixer track and keeps its state in started_.
 * IsPlaying and Stop pick from started_ by segment, by state or by both, and volumes in millibels
 * become mixer gains through GainOf.
 */
#include "audio/DirectMusic.h"

#include "audio/AudioDevice.h"
#include "audio/Mixer.h"
#include "audio/PieceReader.h"
#include "audio/SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using zobrak::audio::Mixer;
using zobrak::audio::PieceLoad;

// A negative start is refused and the old start point stays. 0 means the piece's beginning, and
// PlaySegment then adds no offset.
bool DirectMusicSegment::SetStartPoint(int32_t startTicks) {
    if (startTicks < 0)
        return false;
    startPoint_ = startTicks;
    return true;
}

const std::vector<uint8_t>& DirectMusicSegment::Bytes() const {
    static const std::vector<uint8_t> none;
    // Waits up to 30 s for the read. On a timeout, or with no piece or image, it returns the
    // shared empty vector, so the reference stays valid either way.
    if (!load_->Wait(std::chrono::steady_clock::now() + std::chrono::seconds(30)))
        return none;
    const zobrak::audio::PreparedPiece* piece = load_->piece();
    return piece && piece->image ? *piece->image : none;
}

std::shared_ptr<DirectMusicSegment>
DirectMusicLoader::LoadSegment(const std::string& path,
                               const std::shared_ptr<DirectMusicSegment>& replacing) {
    // What the file's entry tells is checked here, at once; its contents are the reader's.
    std::error_code ec;
    // The error_code overloads do not throw: a missing path, a directory or an unreadable entry
    // gives nullptr.
    if (!std::filesystem::is_regular_file(path, ec))
        return nullptr;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // ec is set when the size cannot be read. An empty file, or one over kMaxPieceFileBytes, is
    // refused before any read starts.
    if (ec || size == 0 || size > zobrak::audio::kMaxPieceFileBytes)
        return nullptr;
    // When replacing is given, its load goes to Read; otherwise Read gets nullptr.
    return std::make_shared<DirectMusicSegment>(
        PieceLoad::Read(path, replacing ? replacing->Load() : nullptr));
}

DirectMusicPerformance::~DirectMusicPerformance() {
    // A performance let go falls silent with its pieces.
    for (const auto& state : started_)
        Mixer::global().stopTrack(state->Track());
}

// Only a null directSound is accepted. A repeated Init answers true without reopening, and a
// failed one leaves initialised_ false, so the next Init tries EnsureOutput and StartSynthLoad
// again.
bool DirectMusicPerformance::Init(void* directSound, intptr_t /*windowHandle*/) {
    if (directSound != nullptr)
        return false;
    if (initialised_)
        return true;
    // The SoundFont loads on a thread of its own: a piece started meanwhile waits for it.
    if (!zobrak::audio::EnsureOutput() || !zobrak::audio::StartSynthLoad())
        return false;
    initialised_ = true;
    return true;
}

// Nothing is changed: the call accepts only port -1 with at least one channel group, and only
// after Init.
bool DirectMusicPerformance::SetPort(int32_t port, int32_t channelGroups) {
    return initialised_ && port == -1 && channelGroups >= 1;
}

// Every 2000 mB is a factor of ten around 0.1. So 0 mB gives 0.1, 2000 gives 1.0, -2000 gives
// 0.01, and -10000 gives 1e-6.
float DirectMusicPerformance::GainOf(int32_t mB) {
    return 0.1f * std::pow(10.0f, static_cast<float>(mB) / 2000.0f);
}

bool DirectMusicPerformance::SetMasterVolume(int32_t mB) {
    if (!initialised_)
        return false;
    // The clamp keeps the gain between 1e-6 and 1.0.
    masterVolume_ = std::clamp<int32_t>(mB, -10000, 2000);
    Mixer::global().setMusicGain(GainOf(masterVolume_));
    return true;
}

namespace {
// Whether `state` is one that a call naming `segment` and `segmentState` means (either may be
// none, which then matches any).
bool Selects(const DirectMusicSegmentState& state,
             const std::shared_ptr<DirectMusicSegment>& segment,
             const std::shared_ptr<DirectMusicSegmentState>& segmentState) {
    return (!segmentState || &state == segmentState.get()) &&
           (!segment || state.Segment() == segment);
}
} // namespace

bool DirectMusicPerformance::IsPlaying(
    const std::shared_ptr<DirectMusicSegment>& segment,
    const std::shared_ptr<DirectMusicSegmentState>& segmentState) const {
    if (!initialised_)
        return false;
    // With neither named, nothing is selected, whereas Stop with neither named stops every piece.
    if (!segment && !segmentState)
        return false;
    for (const auto& state : started_) {
        if (!Selects(*state, segment, segmentState))
            continue;
        if (Mixer::global().trackPlaying(*state->Track()))
            return true;
    }
    return false;
}

std::shared_ptr<DirectMusicSegmentState>
DirectMusicPerformance::PlaySegment(const std::shared_ptr<DirectMusicSegment>& segment,
                                    int32_t /*flags*/, int32_t /*startTime*/) {
    if (!initialised_ || !segment)
        return nullptr;
    Mixer& mixer = Mixer::global();
    // Finished tracks are pruned before each start, so started_ holds only tracks still playing
    // plus ones stopped since the last play.
    std::erase_if(started_, [&](const auto& s) { return !mixer.trackPlaying(*s->Track()); });
    std::shared_ptr<PieceLoad> load = segment->Load();
    // A non-zero start point gets a load of its own from StartAt; otherwise the segment's shared
    // load is used as is.
    if (segment->StartPoint() != 0)
        load = PieceLoad::StartAt(load, segment->StartPoint());
    else
        load->Ask(); // the piece asked for last is the one read first
    auto track = mixer.makeTrack(load);
    // Without a track nothing starts and the caller gets nullptr.
    if (!track)
        return nullptr;
    auto state = std::make_shared<DirectMusicSegmentState>(track, segment);
    // The gain is set before the track starts, so the piece begins at the master volume.
    mixer.setMusicGain(GainOf(masterVolume_));
    mixer.startTrack(track);
    started_.push_back(state);
    return state;
}

bool DirectMusicPerformance::Stop(const std::shared_ptr<DirectMusicSegment>& segment,
                                  const std::shared_ptr<DirectMusicSegmentState>& segmentState,
                                  int32_t /*time*/, int32_t /*flags*/) {
    if (!initialised_)
        return false;
    // Every selected state is stopped, none at all when nothing matches, and true is returned
    // either way. The stopped states stay in started_ until the next PlaySegment prunes them.
    for (const auto& state : started_) {
        if (!Selects(*state, segment, segmentState))
            continue;
        Mixer::global().stopTrack(state->Track());
    }
    return true;
}

std::shared_ptr<DirectMusicLoader> DirectX7::DirectMusicLoaderCreate() {
    return std::make_shared<DirectMusicLoader>();
}

std::shared_ptr<DirectMusicPerformance> DirectX7::DirectMusicPerformanceCreate() {
    return std::make_shared<DirectMusicPerformance>();
}
