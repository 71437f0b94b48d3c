/*
 * Mixes music from a FluidSynth synth and one-shot effect clips into interleaved stereo floats,
 * all state guarded by one mutex. The device thread calls render: it starts a pending track once
 * its load has resolved, sends the current (or fading) track's due MIDI events, renders the synth
 * in chunks that end exactly where the next event falls, applies the gain glide and fade-out, then
 * adds effect clips and soft-clips every sample. GUI-side calls (startTrack, stopTrack,
 * setMusicGain, startEffect) move tracks between pending_, current_ and fading_. Tracks dropped
 * while the mutex is held, by either side, go to the retired slots; the next GUI call takes them
 * and releases them after unlocking. A track's state goes from Pending to Playing to Ended.
 */
#include "audio/Mixer.h"

#include "audio/SynthEngine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <fluidsynth.h>

namespace zobrak::audio {

namespace {
constexpr int kSynthBlock = 64; // FluidSynth renders in blocks of this many frames

// Set by MarkDeviceThread; with the two counters it lets tests see whether a MusicTrack was
// destroyed on the device thread.
thread_local bool onDeviceThread = false;
std::atomic<int> tracksDeleted{0};
std::atomic<int> tracksDeletedOnDeviceThread{0};
} // namespace

void MarkDeviceThread() {
    onDeviceThread = true;
}

// Identity up to 0.6 in magnitude, then a tanh curve with slope 1 at the knee that approaches but
// never reaches 1; e.g. x = 1.0 gives 0.6 + 0.4 * tanh(1) ≈ 0.905, and x = -1.0 gives -0.905.
float SoftClip(float x) {
    constexpr float knee = 0.6f;
    if (std::isnan(x))
        return 0.0f; // never hand the device a NaN
    const float a = std::fabs(x);
    if (a <= knee)
        return x;
    const float y = knee + (1.0f - knee) * std::tanh((a - knee) / (1.0f - knee));
    return x < 0 ? -y : y;
}

namespace {

// Half-band interpolation for doubling the rate: the taps of a Blackman-windowed sinc at the
// half-sample positions, 8 on each side, summing to 1.
struct HalfBand {
    static constexpr int kTaps = 8;
    float h[kTaps];
    // Tap k sits at distance k + 0.5 from the new sample; the window runs over t / 8.5. Dividing
    // by the sum of both sides makes the taps total 1, so a constant input comes out unchanged.
    HalfBand() {
        constexpr double pi = 3.14159265358979323846;
        double sum = 0;
        for (int k = 0; k < kTaps; ++k) {
            const double t = k + 0.5;
            const double x = t / (kTaps + 0.5);
            const double window = 0.42 + 0.5 * std::cos(pi * x) + 0.08 * std::cos(2 * pi * x);
            h[k] = float(std::sin(pi * t) / (pi * t) * window);
            sum += 2 * h[k];
        }
        for (float& v : h)
            v = float(v / sum);
    }
};
const HalfBand halfBand;

} // namespace

// Output frame i maps to source frame i / step. With step 2, even frames copy source frame i / 2
// and odd frames are interpolated between frames j and j + 1 from the 8 neighbours on each side;
// e.g. i = 5 gives j = 2 and reads frames 2 - k and 3 + k. Frames outside the source read as 0,
// and a mono source feeds both channels.
void EffectClip::frame(std::size_t i, float& left, float& right) const {
    constexpr float scale = 1.0f / 32768.0f;
    const std::size_t sourceFrames = source.size() / std::size_t(channels);
    auto at = [&](std::ptrdiff_t j, int c) -> float {
        if (j < 0 || std::size_t(j) >= sourceFrames)
            return 0.0f;
        return source[std::size_t(j) * std::size_t(channels) + std::size_t(c)];
    };
    const int right_ = channels - 1;
    if (step == 1 || i % 2 == 0) {
        const auto j = std::ptrdiff_t(i / std::size_t(step));
        left = at(j, 0) * scale;
        right = at(j, right_) * scale;
        return;
    }
    const auto j = std::ptrdiff_t(i / 2);
    float l = 0, r = 0;
    for (int k = 0; k < HalfBand::kTaps; ++k) {
        l += halfBand.h[k] * (at(j - k, 0) + at(j + 1 + k, 0));
        if (channels == 2)
            r += halfBand.h[k] * (at(j - k, 1) + at(j + 1 + k, 1));
    }
    left = l * scale;
    right = (channels == 2 ? r : l) * scale;
}

// Counts destructions for the testing functions at the end.
MusicTrack::~MusicTrack() {
    ++tracksDeleted;
    if (onDeviceThread)
        ++tracksDeletedOnDeviceThread;
}

// A null track is ignored; otherwise it takes the first empty slot, so no track is freed here.
void Mixer::retire(std::shared_ptr<MusicTrack>&& track) {
    if (!track)
        return;
    for (auto& slot : retired_) {
        if (!slot) {
            slot = std::move(track);
            return;
        }
    }
    assert(!"more retired tracks than the mixer can hold");
}

// Swapping leaves retired_ empty. Callers declare the receiving Retired before their lock_guard,
// so the lock is released before the taken tracks are destroyed.
Mixer::Retired Mixer::takeRetired() {
    Retired out;
    out.swap(retired_);
    return out;
}

Mixer& Mixer::global() {
    // Never destroyed: the device thread and objects destroyed at exit may still use it.
    static Mixer* mixer = new Mixer;
    return *mixer;
}

std::vector<float> Mixer::render(int frames) {
    std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)) * kChannels);
    render(out.data(), frames);
    return out;
}

// The buffer is zeroed first because renderMusic and renderEffect add into it; soft clipping runs
// last, over their sum.
void Mixer::render(float* out, int frames) {
    if (frames <= 0)
        return;
    std::fill(out, out + static_cast<std::size_t>(frames) * kChannels, 0.0f);
    std::lock_guard lock(mutex_);
    renderMusic(out, frames);
    renderEffect(out, frames);
    for (int i = 0; i < frames * kChannels; ++i)
        out[i] = SoftClip(out[i]);
}

void Mixer::silence() {
    // The synth's reset only releases the notes (a piano rings on for seconds): every voice is
    // ended after it (before it, the reset would keep them).
    fluid_synth_system_reset(synth_);
    fluid_synth_all_sounds_off(synth_, -1);
}

// Called only when no fade is running and the pending load has resolved. If the synth stands
// mid-block, the rest of that block is rendered into the scratch buffers and discarded; e.g. at
// synthBlockPos_ 40, 24 frames are thrown away, so the first event lands on a synth block
// boundary.
void Mixer::startPending() {
    std::shared_ptr<MusicTrack> track = std::move(pending_);
    const PreparedPiece* piece = track->load_->piece();
    if (!piece) {
        // Its file was no piece, nor was the one it replaced: nothing to play.
        track->state_ = MusicTrack::State::Ended;
        retire(std::move(track));
        return;
    }
    // A fresh start sounds the same every time: no voices, controllers or reverb left over,
    // and the first event on the first frame of a synth block.
    silence();
    if (synthBlockPos_ != 0) {
        const int rest = kSynthBlock - synthBlockPos_;
        fluid_synth_write_float(synth_, rest, scratchL_, 0, 1, scratchR_, 0, 1);
        synthBlockPos_ = 0;
    }
    track->sequence_ = &piece->sequence;
    track->next_ = 0;
    // An empty sequence has no first wait; with 0, sendDue finds no event to send and goes
    // straight to the end-of-piece timing.
    track->nextBlock_ = track->sequence_->events.empty() ? 0 : track->sequence_->events[0].wait;
    track->sysexAt_ = 0;
    track->position_ = 0;
    track->sending_ = true;
    track->pedalsOff_ = false;
    track->endMsec_ = -1;
    track->done_ = false;
    track->state_ = MusicTrack::State::Playing;
    // The current track is retired rather than destroyed, since this runs on the device thread.
    retire(std::move(current_));
    current_ = std::move(track);
    // A piece starts at its volume, without a glide.
    gain_ = gainTarget_;
    gainRampLeft_ = 0;
}

// The fading track's position keeps advancing, and renderMusic renders from it until fadeLeft_
// reaches 0. A fade already running is cut off by retiring its track.
void Mixer::beginMusicFade() {
    if (!current_)
        return;
    current_->sending_ = false; // a piece that fades out sends nothing more
    current_->state_ = MusicTrack::State::Ended;
    retire(std::move(fading_));
    fading_ = std::move(current_);
    fadeLeft_ = kMusicFadeFrames;
}

// SysEx payloads are stored in the order they are sent, so sysexAt_ only moves forward: past the
// four-byte little-endian length and the payload.
void Mixer::send(MusicTrack& track, const MidiEvent& e) {
    if (e.status == MidiEvent::kSysEx) {
        const uint8_t* at = track.sequence_->sysex.data() + track.sysexAt_;
        const uint32_t length =
            uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(at + 4), int(length), nullptr,
                          nullptr, nullptr, 0);
        track.sysexAt_ += 4 + length;
        return;
    }
    const int channel = e.status & 0x0F;
    switch (e.status >> 4) {
    case 0x8:
        fluid_synth_noteoff(synth_, channel, e.data1);
        break;
    case 0x9:
        fluid_synth_noteon(synth_, channel, e.data1, e.data2);
        break;
    case 0xA:
        fluid_synth_key_pressure(synth_, channel, e.data1, e.data2);
        break;
    case 0xB:
        fluid_synth_cc(synth_, channel, e.data1, e.data2);
        break;
    case 0xC:
        fluid_synth_program_change(synth_, channel, e.data1);
        break;
    case 0xD:
        fluid_synth_channel_pressure(synth_, channel, e.data1);
        break;
    case 0xE:
        // Pitch bend is 14 bits, LSB first in the message; e.g. data1 0 and data2 0x40 give 8192,
        // the centre.
        fluid_synth_pitch_bend(synth_, channel, (e.data2 << 7) | e.data1);
        break;
    default: // a wait sends nothing
        break;
    }
}

// Returns how many frames can be rendered before something is next due. An event that waited b
// blocks in all is sent when position_ reaches (b + 1) * 64; e.g. a first event with wait 0 is
// sent at frame 64. Once position_ is on a block boundary at or past lastBlock, playOut decides
// block by block when the piece ends.
int64_t Mixer::sendDue(MusicTrack& track) {
    if (!track.sending_)
        return INT64_MAX;
    const std::vector<MidiEvent>& events = track.sequence_->events;
    // Events fall on block boundaries, and the rendering stops at each: they are sent just
    // before the block that they are due in.
    while (track.next_ < events.size() &&
           MidiSequence::frameAt(track.nextBlock_) <= track.position_) {
        send(track, events[track.next_]);
        if (++track.next_ < events.size())
            track.nextBlock_ += events[track.next_].wait;
    }
    constexpr int kBlock = MidiSequence::kBlock;
    // E.g. position_ 128 stands for run 1, whose events were sent just before this block.
    const int64_t block = track.position_ / kBlock - 1; // the player's run this stands for
    if (track.position_ % kBlock != 0 || block < track.sequence_->lastBlock) {
        if (track.next_ >= events.size())
            return kBlock - track.position_ % kBlock;
        return MidiSequence::frameAt(track.nextBlock_) - track.position_;
    }
    return playOut(track, block);
}

// Returns 64 to render one more block, or INT64_MAX once the piece is done. The first block
// without an active voice sets the end 2000 ms later; e.g. block 1000 is at msecAt 1451, so the
// end falls at 3451. Voices that sound again keep the piece playing, but the end time is not
// moved.
int64_t Mixer::playOut(MusicTrack& track, int64_t block) {
    // The player kept playing while a voice sounded (releasing the hold pedals once), then two
    // seconds more for the reverb, then reset the synth and ended.
    bool playing = false;
    if (fluid_synth_get_active_voice_count(synth_) > 0) {
        if (!track.pedalsOff_) {
            for (int channel = 0; channel < 16; ++channel) {
                // Controller 64 is the sustain pedal and 66 sostenuto; released once per track so
                // held notes can die away.
                fluid_synth_cc(synth_, channel, 64, 0);
                fluid_synth_cc(synth_, channel, 66, 0);
            }
            track.pedalsOff_ = true;
        }
        playing = true;
    }
    const int64_t msec = MidiSequence::msecAt(block);
    if (!playing && track.endMsec_ < 0)
        track.endMsec_ = msec + 2000;
    if (track.endMsec_ >= 0 && msec < track.endMsec_)
        playing = true;
    if (!playing) {
        fluid_synth_system_reset(synth_);
        track.done_ = true;
        track.sending_ = false;
        return INT64_MAX;
    }
    return MidiSequence::kBlock;
}

// The glide advances one step a frame and snaps to the target on its last frame. The fade factor
// (fadeLeft_ - i - 1) / kMusicFadeFrames reaches exactly 0 on the last frame of the fade, because
// renderMusic caps each chunk at fadeLeft_.
void Mixer::addMusic(float* out, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (gainRampLeft_ > 0) {
            gain_ += gainStep_;
            if (--gainRampLeft_ == 0)
                gain_ = gainTarget_;
        }
        float g = gain_;
        if (fadeLeft_ > 0)
            g *= static_cast<float>(fadeLeft_ - i - 1) / kMusicFadeFrames;
        out[2 * i] += scratchL_[i] * g;
        out[2 * i + 1] += scratchR_[i] * g;
    }
}

// fadeLeft_ lands exactly on 0 because each chunk was capped at it. Without a fade the source was
// current_, so it is not null here.
void Mixer::endChunk(int frames) {
    if (fadeLeft_ > 0) {
        fadeLeft_ -= frames;
        if (fadeLeft_ == 0) {
            // Cut the tails (reverb, chorus, notes) now that they are inaudible.
            silence();
            retire(std::move(fading_));
        }
    } else if (current_->done_) {
        beginMusicFade();
    }
}

// Each chunk is capped by kChunkFrames, by what is left of the fade and by sendDue, so events take
// effect on their exact frames. A pending track waits until a fade has finished.
void Mixer::renderMusic(float* out, int frames) {
    int done = 0;
    while (done < frames && synth_) {
        if (fadeLeft_ == 0 && pending_ && pending_->load_->resolved())
            startPending();
        MusicTrack* source = fadeLeft_ > 0 ? fading_.get() : current_.get();
        if (!source)
            break;
        int n = std::min(frames - done, kChunkFrames);
        if (fadeLeft_ > 0)
            n = std::min(n, fadeLeft_);
        n = int(std::min<int64_t>(n, sendDue(*source)));
        fluid_synth_write_float(synth_, n, scratchL_, 0, 1, scratchR_, 0, 1);
        synthBlockPos_ = (synthBlockPos_ + n) % kSynthBlock;
        source->position_ += n;
        addMusic(out + static_cast<std::size_t>(done) * kChannels, n);
        done += n;
        endChunk(n);
    }
    if (!current_ && fadeLeft_ == 0) {
        // Nothing sounds: a volume change takes effect at once.
        gain_ = gainTarget_;
        gainRampLeft_ = 0;
    }
}

void Mixer::renderEffect(float* out, int frames) {
    // The cut-off clip fades linearly from just below 1 to 0 over kEffectCutFrames; if its data
    // runs out before then, cutLeft_ drops to 0 and the cut is over.
    if (cutLeft_ > 0 && cut_) {
        const std::size_t avail = cut_->frames() - std::min(cutPos_, cut_->frames());
        const int n = static_cast<int>(
            std::min<std::size_t>({avail, std::size_t(frames), std::size_t(cutLeft_)}));
        for (int i = 0; i < n; ++i) {
            const float g = static_cast<float>(cutLeft_ - i) / (kEffectCutFrames + 1);
            float l, r;
            cut_->frame(cutPos_ + std::size_t(i), l, r);
            out[2 * i] += l * g;
            out[2 * i + 1] += r * g;
        }
        cutPos_ += std::size_t(n);
        cutLeft_ = n < std::min(frames, cutLeft_) ? 0 : cutLeft_ - n;
    }
    // The new effect plays at full gain, without fade, until its last frame.
    if (!effect_ || effectPos_ >= effect_->frames())
        return;
    const int n = static_cast<int>(
        std::min<std::size_t>(effect_->frames() - effectPos_, std::size_t(frames)));
    for (int i = 0; i < n; ++i) {
        float l, r;
        effect_->frame(effectPos_ + std::size_t(i), l, r);
        out[2 * i] += l;
        out[2 * i + 1] += r;
    }
    effectPos_ += std::size_t(n);
}

// An effect still sounding becomes the cut clip and fades out over kEffectCutFrames. An older cut
// clip, or a finished effect, is held in released1 or released2, which are destroyed when the
// function returns.
void Mixer::startEffect(std::shared_ptr<const EffectClip> clip) {
    // The clips let go here are freed after unlocking, never inside the device's callback.
    std::shared_ptr<const EffectClip> released1, released2;
    {
        std::lock_guard lock(mutex_);
        released1 = std::move(cut_);
        cut_.reset();
        cutLeft_ = 0;
        if (effect_ && effectPos_ < effect_->frames()) {
            cut_ = std::move(effect_);
            cutPos_ = effectPos_;
            cutLeft_ = kEffectCutFrames;
        } else {
            released2 = std::move(effect_);
        }
        effect_ = std::move(clip);
        effectPos_ = 0;
    }
}

bool Mixer::effectPlaying() const {
    std::lock_guard lock(mutex_);
    return effect_ && effectPos_ < effect_->frames();
}

// A null synth marks failure: the waiting track ends, and new tracks are refused until awaitSynth.
void Mixer::provideSynth(fluid_synth_t* synth) {
    std::lock_guard lock(mutex_);
    if (synth != synth_)
        synthBlockPos_ = 0; // a new synth starts on a block boundary
    synth_ = synth;
    synthFailed_ = synth == nullptr;
    if (synthFailed_ && pending_) {
        // Without a synth the piece that waited for it ends; the next GUI call frees it.
        pending_->state_ = MusicTrack::State::Ended;
        retire(std::move(pending_));
    }
}

// Clears a failure so that tracks are accepted again while a new synth is awaited.
void Mixer::awaitSynth() {
    std::lock_guard lock(mutex_);
    synthFailed_ = false;
}

// Null when the synth failed, when there is no load, or when the load has resolved without a
// piece; a load still being read is accepted.
std::shared_ptr<MusicTrack> Mixer::makeTrack(std::shared_ptr<const PieceLoad> load) {
    {
        std::lock_guard lock(mutex_);
        if (synthFailed_)
            return nullptr;
    }
    if (!load || (load->resolved() && !load->piece()))
        return nullptr;
    return std::shared_ptr<MusicTrack>(new MusicTrack(std::move(load)));
}

// Reads the file at once on the caller's thread and wraps the piece as an already resolved load.
std::shared_ptr<MusicTrack> Mixer::makeTrack(const std::vector<uint8_t>& smf, int startTicks) {
    auto piece = std::make_shared<PreparedPiece>();
    if (!ReadMidiSequence(smf, startTicks, piece->sequence))
        return nullptr;
    return makeTrack(PieceLoad::Of(std::move(piece)));
}

// The new track replaces any other pending one and the current one fades out; starting the same
// pending track again keeps it. With a failed synth the track ends at once.
void Mixer::startTrack(const std::shared_ptr<MusicTrack>& track) {
    if (!track)
        return;
    Retired released; // freed after unlocking
    std::lock_guard lock(mutex_);
    if (pending_ && pending_ != track) {
        pending_->state_ = MusicTrack::State::Ended;
        retire(std::move(pending_));
    }
    if (current_)
        beginMusicFade();
    released = takeRetired();
    if (synthFailed_) {
        track->state_ = MusicTrack::State::Ended; // no synth to play on
        return;
    }
    track->state_ = MusicTrack::State::Pending;
    if (!pending_)
        pending_ = track;
}

void Mixer::stopTrack(const std::shared_ptr<MusicTrack>& track) {
    if (!track)
        return;
    Retired released; // freed after unlocking
    std::lock_guard lock(mutex_);
    if (pending_ == track)
        retire(std::move(pending_));
    if (current_ == track)
        beginMusicFade();
    track->state_ = MusicTrack::State::Ended;
    released = takeRetired();
}

void Mixer::releaseFinished() {
    Retired released; // freed after unlocking
    std::lock_guard lock(mutex_);
    released = takeRetired();
}

// A Pending track counts as playing unless its waitsForNothing() is true.
bool Mixer::trackPlaying(const MusicTrack& track) const {
    std::lock_guard lock(mutex_);
    switch (track.state_) {
    case MusicTrack::State::Pending:
        return !track.waitsForNothing();
    case MusicTrack::State::Playing:
        return true;
    default:
        return false;
    }
}

// With music sounding, the gain glides over kGainRampFrames; e.g. from 1.0 to 0.5 each frame adds
// -0.5 / kGainRampFrames, and the last frame lands exactly on 0.5.
void Mixer::setMusicGain(float gain) {
    Retired released; // freed after unlocking
    std::lock_guard lock(mutex_);
    released = takeRetired();
    gainTarget_ = gain;
    if (!current_ && fadeLeft_ == 0) {
        gain_ = gain; // nothing sounds: no glide needed
        gainRampLeft_ = 0;
        return;
    }
    gainStep_ = (gainTarget_ - gain_) / kGainRampFrames;
    gainRampLeft_ = kGainRampFrames;
}

float Mixer::musicGain() const {
    std::lock_guard lock(mutex_);
    return gainTarget_;
}

} // namespace zobrak::audio

namespace zobrak::audio::testing {

// Test hooks: how many tracks were destroyed in all, and how many on the device thread.
int TracksDeleted() {
    return tracksDeleted;
}

int TracksDeletedOnDeviceThread() {
    return tracksDeletedOnDeviceThread;
}

} // namespace zobrak::audio::testing
