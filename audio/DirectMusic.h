#pragma once
// Our small stand-in for the music platform's classes, over the synthesiser and the mixer:
// just the methods the music module calls. Every method that can fail says so in its result
// (false, or an empty pointer); nothing throws and nothing is shown.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zobrak::audio {
class MusicTrack;
}

class DirectMusicSegment;
class DirectMusicSegmentState;

// A MIDI piece as loaded: the checked file image and where the next start begins.
class DirectMusicSegment {
  public:
    explicit DirectMusicSegment(std::vector<uint8_t> smf) : smf_(std::move(smf)) {}
    // Start point in MIDI ticks from the beginning of the piece.
    bool SetStartPoint(int32_t startTicks);
    bool SetStandardMidiFile();

    int32_t StartPoint() const { return startPoint_; }
    bool StandardMidiFile() const { return standardMidi_; }
    const std::vector<uint8_t>& Bytes() const { return smf_; }

  private:
    std::vector<uint8_t> smf_;
    int32_t startPoint_ = 0;
    bool standardMidi_ = false;
};

// One start of a segment on a performance.
class DirectMusicSegmentState {
  public:
    DirectMusicSegmentState(std::shared_ptr<zobrak::audio::MusicTrack> track,
                            std::shared_ptr<DirectMusicSegment> segment)
        : track_(std::move(track)), segment_(std::move(segment)) {}
    const std::shared_ptr<zobrak::audio::MusicTrack>& Track() const { return track_; }
    const std::shared_ptr<DirectMusicSegment>& Segment() const { return segment_; }

  private:
    std::shared_ptr<zobrak::audio::MusicTrack> track_;
    std::shared_ptr<DirectMusicSegment> segment_;
};

class DirectMusicLoader {
  public:
    // Reads a standard MIDI file whole. Empty for a missing, unreadable, empty, non-MIDI or
    // truncated file.
    std::shared_ptr<DirectMusicSegment> LoadSegment(const std::string& path);
    bool SetSearchDirectory(const std::string& folder);

    const std::string& SearchDirectory() const { return searchDirectory_; }

  private:
    std::string searchDirectory_;
};

class DirectMusicPerformance {
  public:
    ~DirectMusicPerformance();

    // Ready to play: an audio output is there and the SoundFont is an SF2 file, which then
    // loads in the background (a piece started before it has loaded starts when it has, and
    // ends if the load fails). directSound must be none and the window handle is not used.
    bool Init(void* directSound, intptr_t windowHandle);
    // Port -1 is the default output (the mixer); channel groups 1 or more.
    bool SetPort(int32_t port, int32_t channelGroups);
    // Instruments always come from the SoundFont; the flag is kept.
    bool SetMasterAutoDownload(bool autoDownload);
    // Hundredths of a decibel, held to -10000..2000 (-100 dB to +20 dB).
    bool SetMasterVolume(int32_t hundredthsOfDecibel);
    int32_t GetMasterVolume() const { return masterVolume_; }
    bool MasterAutoDownload() const { return autoDownload_; }
    // True while segmentState (or, when it is none, any start of segment on this performance)
    // plays.
    bool IsPlaying(const std::shared_ptr<DirectMusicSegment>& segment,
                   const std::shared_ptr<DirectMusicSegmentState>& segmentState) const;
    // Starts segment at once from its start point, once. Empty on failure.
    std::shared_ptr<DirectMusicSegmentState>
    PlaySegment(const std::shared_ptr<DirectMusicSegment>& segment, int32_t flags,
                int32_t startTime);
    // Silences segmentState (or every start of segment, or everything when both are none).
    bool Stop(const std::shared_ptr<DirectMusicSegment>& segment,
              const std::shared_ptr<DirectMusicSegmentState>& segmentState, int32_t time,
              int32_t flags);

    // The linear gain of a master volume: 0.1 * 10^(mB / 2000).
    static float GainOf(int32_t hundredthsOfDecibel);

  private:
    bool initialised_ = false;
    bool autoDownload_ = false;
    int32_t masterVolume_ = 0;
    // The starts made on this performance that may still sound.
    std::vector<std::shared_ptr<DirectMusicSegmentState>> started_;
};

class DirectX7 {
  public:
    std::shared_ptr<DirectMusicLoader> DirectMusicLoaderCreate();
    std::shared_ptr<DirectMusicPerformance> DirectMusicPerformanceCreate();
};
