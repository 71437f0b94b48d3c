#include "Mixer.h"

#include "SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <fluidsynth.h>

namespace zobrak::audio {

namespace {
constexpr int kSynthBlock = 64; // FluidSynth renders in blocks of this many frames
}

float SoftClip(float x) {
    constexpr float knee = 0.6f;
    const float a = std::fabs(x);
    if (a <= knee)
        return x;
    const float y = knee + (1.0f - knee) * std::tanh((a - knee) / (1.0f - knee));
    return x < 0 ? -y : y;
}

MusicTrack::~MusicTrack() {
    // The synth walks its players' timers while it renders: remove ours only between renders.
    std::lock_guard lock(owner_.mutex_);
    delete_fluid_player(player_);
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

void Mixer::startPending() {
    std::shared_ptr<MusicTrack> track = std::move(pending_);
    pending_.reset();
    // A fresh start sounds the same every time: no voices, controllers or reverb left over,
    // and the first event on the first frame of a synth block.
    fluid_synth_system_reset(track->synth_);
    if (synthBlockPos_ != 0) {
        const int rest = kSynthBlock - synthBlockPos_;
        fluid_synth_write_float(track->synth_, rest, scratchL_, 0, 1, scratchR_, 0, 1);
        synthBlockPos_ = 0;
    }
    fluid_player_play(track->player_);
    if (track->startTicks_ > 0)
        fluid_player_seek(track->player_, track->startTicks_);
    track->state_ = MusicTrack::State::Playing;
    current_ = std::move(track);
    // A piece starts at its volume, without a glide.
    gain_ = gainTarget_;
    gainRampLeft_ = 0;
}

void Mixer::beginMusicFade() {
    if (!current_)
        return;
    fluid_player_stop(current_->player_);
    current_->state_ = MusicTrack::State::Ended;
    fading_ = std::move(current_);
    current_.reset();
    fadeLeft_ = kMusicFadeFrames;
}

void Mixer::renderMusic(float* out, int frames) {
    int done = 0;
    while (done < frames) {
        if (fadeLeft_ == 0 && pending_)
            startPending();
        MusicTrack* source = fadeLeft_ > 0 ? fading_.get() : current_.get();
        if (!source)
            break;
        int n = std::min(frames - done, kChunkFrames);
        if (fadeLeft_ > 0)
            n = std::min(n, fadeLeft_);
        fluid_synth_write_float(source->synth_, n, scratchL_, 0, 1, scratchR_, 0, 1);
        synthBlockPos_ = (synthBlockPos_ + n) % kSynthBlock;
        float* o = out + static_cast<std::size_t>(done) * kChannels;
        for (int i = 0; i < n; ++i) {
            if (gainRampLeft_ > 0) {
                gain_ += gainStep_;
                if (--gainRampLeft_ == 0)
                    gain_ = gainTarget_;
            }
            float g = gain_;
            if (fadeLeft_ > 0)
                g *= static_cast<float>(fadeLeft_ - i - 1) / kMusicFadeFrames;
            o[2 * i] += scratchL_[i] * g;
            o[2 * i + 1] += scratchR_[i] * g;
        }
        done += n;
        if (fadeLeft_ > 0) {
            fadeLeft_ -= n;
            if (fadeLeft_ == 0) {
                // Cut the tails (reverb, chorus, released notes) now that they are inaudible.
                fluid_synth_system_reset(fading_->synth_);
                fading_.reset();
            }
        } else if (fluid_player_get_status(current_->player_) == FLUID_PLAYER_DONE) {
            beginMusicFade();
        }
    }
    if (!current_ && fadeLeft_ == 0) {
        // Nothing sounds: a volume change takes effect at once.
        gain_ = gainTarget_;
        gainRampLeft_ = 0;
    }
}

void Mixer::renderEffect(float* out, int frames) {
    constexpr float scale = 1.0f / 32768.0f;
    if (cutLeft_ > 0 && cut_) {
        const std::size_t avail = cut_->frames() - std::min(cutPos_, cut_->frames());
        const int n = static_cast<int>(
            std::min<std::size_t>({avail, std::size_t(frames), std::size_t(cutLeft_)}));
        const int16_t* s = cut_->samples.data() + cutPos_ * 2;
        for (int i = 0; i < n; ++i) {
            const float g = static_cast<float>(cutLeft_ - i) / (kEffectCutFrames + 1) * scale;
            out[2 * i] += s[2 * i] * g;
            out[2 * i + 1] += s[2 * i + 1] * g;
        }
        cutPos_ += n;
        cutLeft_ = n < std::min(frames, cutLeft_) ? 0 : cutLeft_ - n;
    }
    if (!effect_ || effectPos_ >= effect_->frames())
        return;
    const int n = static_cast<int>(
        std::min<std::size_t>(effect_->frames() - effectPos_, std::size_t(frames)));
    const int16_t* s = effect_->samples.data() + effectPos_ * 2;
    for (int i = 0; i < 2 * n; ++i)
        out[i] += s[i] * scale;
    effectPos_ += n;
}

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

std::shared_ptr<MusicTrack> Mixer::makeTrack(const std::vector<uint8_t>& smf, int startTicks) {
    std::lock_guard lock(mutex_);
    fluid_synth_t* synth = SharedSynth();
    if (!synth || smf.empty())
        return nullptr;
    fluid_player_t* player = new_fluid_player(synth);
    if (!player)
        return nullptr;
    if (fluid_player_add_mem(player, smf.data(), smf.size()) != FLUID_OK ||
        fluid_player_set_loop(player, 1) != FLUID_OK) {
        delete_fluid_player(player);
        return nullptr;
    }
    return std::shared_ptr<MusicTrack>(new MusicTrack(*this, synth, player, startTicks));
}

void Mixer::startTrack(const std::shared_ptr<MusicTrack>& track) {
    if (!track)
        return;
    std::shared_ptr<MusicTrack> dropped;
    std::lock_guard lock(mutex_);
    if (pending_ && pending_ != track) {
        pending_->state_ = MusicTrack::State::Ended;
        dropped = std::move(pending_);
    }
    if (current_)
        beginMusicFade();
    track->state_ = MusicTrack::State::Pending;
    pending_ = track;
}

void Mixer::stopTrack(const std::shared_ptr<MusicTrack>& track) {
    if (!track)
        return;
    std::shared_ptr<MusicTrack> dropped;
    std::lock_guard lock(mutex_);
    if (pending_ == track) {
        dropped = std::move(pending_);
        pending_.reset();
    }
    if (current_ == track)
        beginMusicFade();
    track->state_ = MusicTrack::State::Ended;
}

bool Mixer::trackPlaying(const MusicTrack& track) const {
    std::lock_guard lock(mutex_);
    switch (track.state_) {
    case MusicTrack::State::Pending:
        return true;
    case MusicTrack::State::Playing:
        return fluid_player_get_status(track.player_) != FLUID_PLAYER_DONE;
    default:
        return false;
    }
}

void Mixer::setMusicGain(float gain) {
    std::lock_guard lock(mutex_);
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
