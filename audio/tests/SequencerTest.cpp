// The mixer sends a piece's events to the synthesiser itself. The music must sound exactly as it
// did when the synthesiser's own file player played it: each piece is rendered both ways, on two
// synths made alike, and compared sample by sample.

#include "audio/Mixer.h"
#include "audio/SynthEngine.h"
#include "audio/tests/AudioTestSupport.h"
#include "audio/tests/MusicPieces.h"

#include <cmath>
#include <fluidsynth.h>
#include <gtest/gtest.h>

using namespace audiotest;
using zobrak::audio::Mixer;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr int kChunk = Mixer::kChunkFrames;

struct Synth {
    Synth() { synth = zobrak::audio::NewSynth(settings); }
    ~Synth() {
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

// The synthesiser's own file player, which the program does not call.
struct FilePlayer {
    decltype(&::new_fluid_player) make = AUDIOTEST_LIBRARY_FUNCTION(FluidSynth, new_fluid_player);
    decltype(&::delete_fluid_player) free =
        AUDIOTEST_LIBRARY_FUNCTION(FluidSynth, delete_fluid_player);
    decltype(&::fluid_player_add_mem) addMem =
        AUDIOTEST_LIBRARY_FUNCTION(FluidSynth, fluid_player_add_mem);
    decltype(&::fluid_player_set_loop) setLoop =
        AUDIOTEST_LIBRARY_FUNCTION(FluidSynth, fluid_player_set_loop);
    decltype(&::fluid_player_play) play = AUDIOTEST_LIBRARY_FUNCTION(FluidSynth, fluid_player_play);
    decltype(&::fluid_player_seek) seek = AUDIOTEST_LIBRARY_FUNCTION(FluidSynth, fluid_player_seek);
    decltype(&::fluid_player_get_status) status =
        AUDIOTEST_LIBRARY_FUNCTION(FluidSynth, fluid_player_get_status);
    bool complete() const { return make && free && addMem && setLoop && play && seek && status; }
};

struct Rendered {
    std::vector<float> out;
    int endedAfter = -1; // frames rendered when the piece was first reported ended
};

// The way the music was played before: a file player of the synthesiser's own, started after a
// reset, with the mixer's gain and clip applied to what the synth renders.
Rendered byThePlayer(const Bytes& smf, int startTicks, int maxFrames) {
    static const FilePlayer p;
    Synth s;
    Rendered r;
    if (!s.synth || !p.complete())
        return r;
    fluid_player_t* player = p.make(s.synth);
    p.addMem(player, smf.data(), smf.size());
    p.setLoop(player, 1);
    fluid_synth_system_reset(s.synth);
    p.play(player);
    if (startTicks > 0)
        p.seek(player, startTicks);
    float left[kChunk], right[kChunk];
    for (int done = 0; done < maxFrames; done += kChunk) {
        fluid_synth_write_float(s.synth, kChunk, left, 0, 1, right, 0, 1);
        for (int i = 0; i < kChunk; ++i) {
            r.out.push_back(zobrak::audio::SoftClip(left[i] * 0.1f));
            r.out.push_back(zobrak::audio::SoftClip(right[i] * 0.1f));
        }
        if (p.status(player) == FLUID_PLAYER_DONE) {
            r.endedAfter = done + kChunk;
            break;
        }
    }
    p.free(player);
    return r;
}

// The same through a mixer of its own (its music gain is the same 0.1).
Rendered byTheMixer(const Bytes& smf, int startTicks, int maxFrames) {
    Synth s;
    Rendered r;
    if (!s.synth)
        return r;
    Mixer mixer;
    mixer.provideSynth(s.synth);
    auto track = mixer.makeTrack(smf, startTicks);
    if (!track)
        return r;
    mixer.startTrack(track);
    for (int done = 0; done < maxFrames; done += kChunk) {
        const std::vector<float> chunk = mixer.render(kChunk);
        r.out.insert(r.out.end(), chunk.begin(), chunk.end());
        if (!mixer.trackPlaying(*track)) {
            r.endedAfter = done + kChunk;
            break;
        }
    }
    mixer.stopTrack(track);
    track.reset();
    mixer.releaseFinished();
    return r;
}

Bytes chunk(const Bytes& body) {
    Bytes c = {'M', 'T', 'r', 'k'};
    for (int s = 24; s >= 0; s -= 8)
        c.push_back(uint8_t(body.size() >> s));
    c.insert(c.end(), body.begin(), body.end());
    return c;
}

// Events given as (delta ticks, bytes) pairs.
Bytes track(std::initializer_list<std::pair<uint32_t, Bytes>> events) {
    Bytes t;
    for (const auto& [delta, bytes] : events) {
        PutVarLen(t, delta);
        t.insert(t.end(), bytes.begin(), bytes.end());
    }
    return t;
}

// Three tracks at 384 ticks a quarter: tempo changes (one of them in the last track), running
// status, controllers, pitch bend, both pressures, a SysEx, a drum track without an end of track,
// and a text event that keeps the first track going after the last note.
Bytes RichPiece() {
    const Bytes conductor = track({
        {0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},       // 120 a minute
        {0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}}, // 4/4
        {700, {0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80}},     // 150 a minute
        {900, {0xFF, 0x51, 0x03, 0x0B, 0x71, 0xB0}},     // 80 a minute
        {1500, {0xFF, 0x01, 0x03, 'e', 'n', 'd'}},
        {0, {0xFF, 0x2F, 0x00}},
    });
    const Bytes melody = track({
        {0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}, // General MIDI on
        {0, {0xC0, 0x18}},                               // nylon guitar
        {0, {0xB0, 0x07, 0x64}},
        {0, {0x0A, 0x20}}, // running status: pan
        {0, {0x90, 60, 100}},
        {190, {64, 90}}, // running status: a second note
        {190, {67, 80}},
        {200, {0xE0, 0x00, 0x50}}, // bend up
        {150, {0xD0, 0x40}},
        {100, {0xA0, 64, 0x30}},
        {200, {0x80, 60, 0x40}},
        {0, {0x90, 64, 0}}, // a note-on of velocity 0 ends a note
        {0, {67, 0}},
        {0, {0xE0, 0x00, 0x40}},
        {0, {0xC1, 0x00}}, // piano on channel 2
        {10, {0x91, 72, 110}},
        {0, {76, 100}},
        {400, {0x81, 72, 0}},
        {0, {76, 0}},
        {0, {0xFF, 0x2F, 0x00}},
    });
    const Bytes drums = track({
        {0, {0x99, 36, 120}},
        {96, {0x89, 36, 0}},
        {288, {0x99, 38, 100}},
        {96, {42, 90}},
        {10, {0xFF, 0x51, 0x03, 0x05, 0x16, 0x15}}, // a tempo change from a track of its own
        {86, {0x89, 38, 0}},
        {0, {42, 0}},
        {500, {0x99, 36, 120}},
        {96, {0x89, 36, 0}},
    });
    Bytes smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0x01, 0x80};
    for (const Bytes& t : {conductor, melody, drums}) {
        const Bytes c = chunk(t);
        smf.insert(smf.end(), c.begin(), c.end());
    }
    return smf;
}

Bytes Piece(int k) {
    const QByteArray b = musictest::MidiPiece(k);
    return Bytes(b.begin(), b.end());
}

TEST(Sequencer, SoundsExactlyAsTheSynthesisersOwnPlayerPlayedThePiece) {
    const struct {
        const char* what;
        Bytes smf;
        int startTicks;
        int maxFrames;
    } cases[] = {
        {"a scale of four notes", MakeSmf(4), 0, Frames(12)},
        {"the window tests' piece 0, a minute long", Piece(0), 0, Frames(65)},
        {"three tracks, tempo changes, running status, SysEx", RichPiece(), 0, Frames(12)},
        {"a start point past the end", MakeSmf(2), 100000, Frames(8)},
    };
    for (const auto& c : cases) {
        const Rendered expected = byThePlayer(c.smf, c.startTicks, c.maxFrames);
        ASSERT_FALSE(expected.out.empty())
            << "no synth or no file player: " << zobrak::audio::LastSynthLogMessage();
        const Rendered got = byTheMixer(c.smf, c.startTicks, c.maxFrames);
        EXPECT_GT(PeakAbs(expected.out), 0.01) << c.what << ": the piece is silent";
        // The piece ends two seconds after its last voice has fallen silent. The player looks
        // at the voice count inside the synth's rendering, the mixer between two renderings,
        // so the end may come a few blocks apart; by then the output is silent but for the
        // last of the reverb (below 1e-6).
        ASSERT_GT(expected.endedAfter, 0) << c.what;
        EXPECT_NEAR(got.endedAfter, expected.endedAfter, kChunk) << c.what << ": not ended alike";
        const std::size_t common = std::min(got.out.size(), expected.out.size());
        const std::size_t exact =
            2 * std::size_t(std::min(got.endedAfter, expected.endedAfter) - 2 * kChunk);
        const std::vector<float> a(got.out.begin(), got.out.begin() + long(exact));
        const std::vector<float> b(expected.out.begin(), expected.out.begin() + long(exact));
        EXPECT_EQ(MaxDiff(a, b), 0.0) << c.what;
        for (std::size_t i = exact; i < common; ++i)
            EXPECT_LT(std::fabs(got.out[i] - expected.out[i]), 1e-6) << c.what << " at " << i / 2;
    }
}

// A start point skips the notes before it and keeps what they were played with: from the
// second note on, a piece sounds like one that starts with that note.
TEST(Sequencer, AStartPointSkipsTheNotesBeforeItButNotTheProgram) {
    auto file = [&](const Bytes& events) {
        Bytes smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0};
        const Bytes c = chunk(events);
        smf.insert(smf.end(), c.begin(), c.end());
        return smf;
    };
    const Bytes full = file(track({
        {0, {0xC0, 0x18}},
        {480, {0x90, 50, 100}}, // before the start point: never heard
        {420, {0x80, 50, 0}},
        {60, {0x90, 60, 100}}, // on the start point
        {480, {0x80, 60, 0}},
        {0, {0xFF, 0x2F, 0x00}},
    }));
    const Bytes fromTheNote = file(track({
        {0, {0xC0, 0x18}},
        {0, {0x90, 60, 100}},
        {480, {0x80, 60, 0}},
        {0, {0xFF, 0x2F, 0x00}},
    }));
    const Rendered expected = byTheMixer(fromTheNote, 0, Frames(6));
    const Rendered got = byTheMixer(full, 960, Frames(6));
    ASSERT_GT(PeakAbs(expected.out), 0.01);
    EXPECT_EQ(got.endedAfter, expected.endedAfter);
    EXPECT_EQ(MaxDiff(got.out, expected.out), 0.0);
    // And from the beginning it is another piece.
    EXPECT_GT(MaxDiff(byTheMixer(full, 0, Frames(6)).out, expected.out), 0.01);
}

// A dense passage: 96 notes of an organ struck at once on eight channels and held. Every one of
// them sounds (at least a voice a note), none is refused for want of a voice.
TEST(Synth, ADensePassageKeepsEveryNoteSounding) {
    constexpr int kChannels = 8, kKeys = 12;
    Bytes events;
    for (int c = 0; c < kChannels; ++c)
        events.insert(events.end(), {0x00, uint8_t(0xC0 | c), 19}); // church organ
    for (int c = 0; c < kChannels; ++c)
        for (int k = 0; k < kKeys; ++k)
            events.insert(events.end(), {0x00, uint8_t(0x90 | c), uint8_t(36 + 4 * k + c), 60});
    for (int c = 0; c < kChannels; ++c) {
        for (int k = 0; k < kKeys; ++k) {
            PutVarLen(events, c == 0 && k == 0 ? 1920 : 0); // held four beats
            events.insert(events.end(), {uint8_t(0x80 | c), uint8_t(36 + 4 * k + c), 0});
        }
    }
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0};
    const Bytes c = chunk(events);
    smf.insert(smf.end(), c.begin(), c.end());

    Synth s;
    ASSERT_TRUE(s.synth) << zobrak::audio::LastSynthLogMessage();
    Mixer mixer;
    mixer.provideSynth(s.synth);
    auto track = mixer.makeTrack(smf, 0);
    ASSERT_TRUE(track);
    mixer.startTrack(track);
    mixer.render(Frames(0.5));
    EXPECT_GE(fluid_synth_get_active_voice_count(s.synth), kChannels * kKeys);
    mixer.stopTrack(track);
    track.reset();
    mixer.render(Mixer::kMusicFadeFrames);
    mixer.releaseFinished();
}

} // namespace
