#pragma once
// The program's single output stream, 44100 Hz stereo: a music voice (the MIDI synthesiser,
// scaled by the master volume) plus one sound-effect voice, summed and soft-clipped.
// render() is plain C++: the SDL device pulls from it, and tests call it directly.
//
// Threads: render() runs on the device's thread, the rest on the GUI thread, except
// provideSynth(), which the SoundFont loader's thread calls once the synth is made. One plain
// mutex guards the mixer's state; render() holds it while it renders, the other side only to
// swap pointers and flags. A piece is read into an immutable event list (MidiSequence) on the
// piece reader's thread (PieceReader.h); a track started before its piece is there waits for it,
// and render() sends those events to the synth itself, so it reads no file, parses nothing,
// allocates and frees nothing. A track that render() has finished with goes to a fixed set of
// slots, and the next GUI call takes it from there and frees it after unlocking.

#include "audio/MidiFile.h"
#include "audio/PieceReader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

typedef struct _fluid_synth_t fluid_synth_t;

namespace zobrak::audio {

class Mixer;

// A sound effect ready for the output: 16-bit samples at 44100 Hz, or at 22050 Hz, which the
// mixer doubles as it plays (so that starting a sound costs a copy and no conversion).
struct EffectClip {
    std::vector<int16_t> source; // interleaved, `channels` a frame
    int channels = 2;            // 1 or 2
    int step = 1;                // output frames per source frame: 1 or 2
    std::size_t frames() const { return source.size() / std::size_t(channels) * std::size_t(step); }
    // Output frame i, scaled to -1..1; a mono sound is heard on both sides.
    void frame(std::size_t i, float& left, float& right) const;
};

// One start of a MIDI piece: its events from the start point on, and how far it has played.
class MusicTrack {
  public:
    ~MusicTrack();
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;

  private:
    friend class Mixer;
    enum class State { Ready, Pending, Playing, Ended };
    explicit MusicTrack(std::shared_ptr<const PieceLoad> load) : load_(std::move(load)) {}
    // Pending also while the piece is being read; a load that comes to no piece ends the track.
    bool waitsForNothing() const { return load_->resolved() && !load_->piece(); }
    const std::shared_ptr<const PieceLoad> load_;
    const MidiSequence* sequence_ = nullptr; // the load's, once the track plays
    std::size_t next_ = 0;                   // the next event to send
    int64_t nextBlock_ = 0;                  // the blocks that it waits in all since the start
    std::size_t sysexAt_ = 0;                // where the next SysEx payload starts
    int64_t position_ = 0;                   // frames rendered since the start
    bool sending_ = true;    // false once stopped: a stopped piece sends nothing more
    bool pedalsOff_ = false; // the hold pedals released once the last events are out
    int64_t endMsec_ = -1;   // when the quiet after the last voice ends the piece
    bool done_ = false;      // played to its end
    State state_ = State::Ready;
};

class Mixer {
  public:
    static constexpr int kChannels = 2;
    static constexpr int kMusicFadeFrames = 220; // 5 ms: a stopped piece falls silent at once
    static constexpr int kEffectCutFrames = 64;  // a cut-off effect fades in 1.5 ms, no click
    static constexpr int kGainRampFrames = 256;  // volume changes glide instead of stepping
    static constexpr int kChunkFrames = 512;

    // The stream that the audio device plays.
    static Mixer& global();

    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Renders the next `frames` frames, interleaved stereo, into out (2 * frames floats).
    void render(float* out, int frames);
    std::vector<float> render(int frames);

    // Effect voice: starts clip at once, cutting off the effect still sounding. A null clip
    // only cuts off.
    void startEffect(std::shared_ptr<const EffectClip> clip);
    bool effectPlaying() const;

    // The synth that the music voice plays on, once it is loaded; nullptr when the load has
    // failed. Until then a started piece waits (and counts as playing); after a failure it
    // ends, and so does every later start.
    void provideSynth(fluid_synth_t* synth);
    // A new load has begun: later starts wait for it again.
    void awaitSynth();

    // Music voice. makeTrack makes a track of a piece; nullptr when the load has come to no
    // piece or the synth could not be loaded.
    std::shared_ptr<MusicTrack> makeTrack(std::shared_ptr<const PieceLoad> load);
    // The same from a standard MIDI file image, read here on the caller's thread; nullptr also
    // when the bytes are no standard MIDI file.
    std::shared_ptr<MusicTrack> makeTrack(const std::vector<uint8_t>& smf, int startTicks);
    // Starts track from its start point, ending the piece that sounds (faded out first); a
    // piece started before the synth or its events are there starts once they are, and one
    // whose load comes to no piece ends.
    void startTrack(const std::shared_ptr<MusicTrack>& track);
    // Ends track: silent within kMusicFadeFrames of output; no reverb rings on.
    void stopTrack(const std::shared_ptr<MusicTrack>& track);
    bool trackPlaying(const MusicTrack& track) const;
    // Frees the tracks that render() has finished with (every music call above does it too).
    void releaseFinished();
    // Linear gain of the music voice.
    void setMusicGain(float gain);
    float musicGain() const;

  private:
    friend class MusicTrack;
    void renderMusic(float* out, int frames);
    // Sends the events of track due by now and, after the last, ends the piece as the file
    // player did; returns the frames until track next needs a look.
    int64_t sendDue(MusicTrack& track);
    void send(MusicTrack& track, const MidiEvent& e);
    // After the last events, at the start of `block`: plays on while the piece still sounds,
    // else ends it; the frames until the next look as sendDue.
    int64_t playOut(MusicTrack& track, int64_t block);
    // Adds `frames` frames of the synth's output at the music gain (gliding to its target, and
    // fading while a piece is let go of) to out.
    void addMusic(float* out, int frames);
    // After a chunk of `frames`: a fade that has run out cuts the tails, and a piece that has
    // ended fades out.
    void endChunk(int frames);
    void renderEffect(float* out, int frames);
    using Retired = std::array<std::shared_ptr<MusicTrack>, 6>;
    void beginMusicFade();
    void silence();
    void startPending();
    // Parks a track that the mixer lets go of; the last reference is then dropped on the GUI
    // side (see takeRetired), never in render().
    void retire(std::shared_ptr<MusicTrack>&& track);
    // Moves the parked tracks out, to be released by the caller once it has unlocked.
    Retired takeRetired();

    mutable std::mutex mutex_;

    fluid_synth_t* synth_ = nullptr;
    bool synthFailed_ = false;

    std::shared_ptr<MusicTrack> current_; // sounding
    std::shared_ptr<MusicTrack> pending_; // to start once the fade-out has finished
    std::shared_ptr<MusicTrack> fading_;  // fading out, then the synth is reset
    int fadeLeft_ = 0;
    // render() parks at most the three tracks above between two GUI calls, and a GUI call
    // displaces at most two more before it takes them all.
    Retired retired_;
    float gain_ = 0.1f;
    float gainTarget_ = 0.1f;
    float gainStep_ = 0;
    int gainRampLeft_ = 0;

    std::shared_ptr<const EffectClip> effect_;
    std::size_t effectPos_ = 0;
    std::shared_ptr<const EffectClip> cut_; // the effect being cut off
    std::size_t cutPos_ = 0;
    int cutLeft_ = 0;

    // Frames written since the synth last began one of its 64-frame blocks: a start waits
    // for a block boundary so that every start is rendered alike.
    int synthBlockPos_ = 0;

    float scratchL_[kChunkFrames];
    float scratchR_[kChunkFrames];
};

// The final soft clip: linear up to 0.6, then a smooth knee that never exceeds 1.
float SoftClip(float x);

// Called by the device's callback: marks the calling thread as the device's.
void MarkDeviceThread();

} // namespace zobrak::audio

namespace zobrak::audio::testing {
// Tracks deleted so far, and how many of them on the device's thread (which must be none).
int TracksDeleted();
int TracksDeletedOnDeviceThread();
} // namespace zobrak::audio::testing
