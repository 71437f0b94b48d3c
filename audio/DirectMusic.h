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
class PieceLoad;
} // namespace zobrak::audio

class DirectMusicSegment;
class DirectMusicSegmentState;

// A MIDI piece as loaded: the piece being read (or read) and where the next start begins.
class DirectMusicSegment {
  public:
    explicit DirectMusicSegment(std::shared_ptr<zobrak::audio::PieceLoad> load)
        : load_(std::move(load)) {}
    // Start point in MIDI ticks from the beginning of the piece.
    bool SetStartPoint(int32_t startTicks);
    // The loader reads standard MIDI files only, so every segment is one already: this changes
    // nothing.
    bool SetStandardMidiFile() { return true; }

    int32_t StartPoint() const { return startPoint_; }
    // The file of the piece that this segment plays, as it was read; empty when there is none.
    // It waits for the read (at most 30 s): for tests, never called by the program.
    const std::vector<uint8_t>& Bytes() const;
    const std::shared_ptr<zobrak::audio::PieceLoad>& Load() const { return load_; }

  private:
    std::shared_ptr<zobrak::audio::PieceLoad> load_;
    int32_t startPoint_ = 0;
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
    // A standard MIDI file, read whole and prepared on the piece reader's thread: this returns at
    // once. Empty for a missing, empty or too large file and for one that is no regular file.
    // When the reader finds that the file is unreadable or no standard MIDI file (a text, a
    // truncated file), the segment plays the piece of `replacing` (none when it is empty), the
    // segment that it takes the place of: the piece loaded before stays.
    std::shared_ptr<DirectMusicSegment>
    LoadSegment(const std::string& path,
                const std::shared_ptr<DirectMusicSegment>& replacing = nullptr);
    // Every segment is loaded by its full path, so the loader has no folder to look in: this only
    // checks that one is named, and keeps nothing.
    bool SetSearchDirectory(const std::string& folder) { return !folder.empty(); }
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
    // The synthesiser takes every instrument from the SoundFont as a piece plays it, which is what
    // the automatic download asks for: once initialised this succeeds and changes nothing.
    bool SetMasterAutoDownload(bool /*autoDownload*/) const { return initialised_; }
    // Hundredths of a decibel, held to -10000..2000 (-100 dB to +20 dB).
    bool SetMasterVolume(int32_t hundredthsOfDecibel);
    int32_t GetMasterVolume() const { return masterVolume_; }
    // True while segmentState (or, when it is none, any start of segment on this performance)
    // plays.
    bool IsPlaying(const std::shared_ptr<DirectMusicSegment>& segment,
                   const std::shared_ptr<DirectMusicSegmentState>& segmentState) const;
    // Starts segment at once from its start point, once; a piece still being read starts once
    // it is (and counts as playing meanwhile). Empty on failure, also when the segment has come
    // to no piece.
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
    int32_t masterVolume_ = 0;
    // The starts made on this performance that may still sound.
    std::vector<std::shared_ptr<DirectMusicSegmentState>> started_;
};

class DirectX7 {
  public:
    std::shared_ptr<DirectMusicLoader> DirectMusicLoaderCreate();
    std::shared_ptr<DirectMusicPerformance> DirectMusicPerformanceCreate();
};
