// The standard-MIDI-file check and the loader built on it.

#include "audio/MidiFile.h"

#include "audio/DirectMusic.h"
#include "audio/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Whether the reader takes bytes as a standard MIDI file.
bool IsStandardMidiFile(std::span<const uint8_t> bytes) {
    // The sequence is thrown away: only the reader's yes or no counts, so every case below tests
    // the same check the loader relies on.
    zobrak::audio::MidiSequence sequence;
    return zobrak::audio::ReadMidiSequence(bytes, 0, sequence);
}

// Builds the 14-byte MThd chunk: its length field is always 6, and format, track count and
// division go in big-endian. For example, division 480 (0x01E0) becomes the bytes 0x01, 0xE0;
// 0xE728 has its top bit set, which is the SMPTE form.
Bytes header(uint16_t format, uint16_t tracks, uint16_t division = 480) {
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            uint8_t(format >> 8),
            uint8_t(format),
            uint8_t(tracks >> 8),
            uint8_t(tracks),
            uint8_t(division >> 8),
            uint8_t(division)};
}

// Exactly four bytes of `type` are copied and no terminator is read, so a type must have at least
// four characters. The body length follows as four big-endian bytes: a 3-byte body gives 0, 0, 0,
// 3.
Bytes chunk(const char* type, const Bytes& body) {
    Bytes c;
    for (int i = 0; i < 4; ++i)
        c.push_back(uint8_t(type[i]));
    const uint32_t n = uint32_t(body.size());
    for (int s = 24; s >= 0; s -= 8)
        c.push_back(uint8_t(n >> s));
    c.insert(c.end(), body.begin(), body.end());
    return c;
}

// Concatenates the parts in order. The cases build whole files from header, chunk and raw byte
// pieces this way.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Delta 0, then the end-of-track meta event (FF 2F) with a length of 0.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
// Middle C (60) on at velocity 100. Then the delta 0x83 0x60 = 3·128 + 96 = 480 ticks, one quarter
// at the default division, and the same note again by running status at velocity 0. Last comes an
// explicit note off at delta 0.
const Bytes kNotes = {0x00, 0x90, 60, 100, 0x83, 0x60, 60, 0, 0x00, 0x80, 60, 0};

// `valid` is the answer the reader must give for `bytes`. `what` names the case in a failure
// message.
struct Case {
    const char* what;
    Bytes bytes;
    bool valid;
};

// `track` is a complete track: the notes followed by its end. Most cases damage one thing around
// it.
std::vector<Case> cases() {
    const Bytes track = join({kNotes, kEnd});
    return {
        {"format 0", join({header(0, 1), chunk("MTrk", track)}), true},
        {"format 1, two tracks", join({header(1, 2), chunk("MTrk", track), chunk("MTrk", kEnd)}),
         true},
        {"an unknown chunk between tracks",
         join({header(1, 2), chunk("MTrk", track), chunk("XFIH", {1, 2, 3}), chunk("MTrk", kEnd)}),
         true},
        {"sysex and a text meta event",
         join({header(0, 1), chunk("MTrk", join({{0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0xFF,
                                                  0x01, 0x02, 'h', 'i'},
                                                 kNotes,
                                                 kEnd}))}),
         true},
        {"bytes after the last track", join({header(0, 1), chunk("MTrk", track), {0, 0}}), true},
        {"empty", {}, false},
        {"text",
         Bytes{'M', 'u', 's', 'i', 'c', ' ', 'f', 'i', 'l', 'e', ' ', 'n', 'o', 't', 'e', 's',
               '\n'},
         false},
        {"header alone", header(0, 1), false},
        // The synthesiser plays these two in full (see the music tests).
        {"no end of track", join({header(0, 1), chunk("MTrk", kNotes)}), true},
        {"events after the end of track", join({header(0, 1), chunk("MTrk", join({kEnd, kNotes}))}),
         true},
        {"a damaged event after the end of track",
         join({header(0, 1), chunk("MTrk", join({kEnd, {0x00, 0xF2}}))}), true},
        {"no end of track, then a track with a damaged event",
         join({header(1, 2), chunk("MTrk", kNotes), chunk("MTrk", {0x00, 0x90, 0x80, 0x00})}),
         false},
        {"an end of track with data",
         join({header(0, 1), chunk("MTrk", join({kNotes, {0x00, 0xFF, 0x2F, 0x01, 0x00}}))}),
         false},
        {"a track longer than the file",
         [&] {
             // The header takes bytes 0–13, MTrk takes 14–17 and the length 18–21. Byte 21 is the
             // low byte of the track length (16), so adding 4 claims 20 bytes where only 16
             // follow.
             Bytes b = join({header(0, 1), chunk("MTrk", track)});
             b[21] += 4;
             return b;
         }(),
         false},
        {"fewer tracks than the header names", join({header(1, 3), chunk("MTrk", track)}), false},
        {"format 0 with two tracks",
         join({header(0, 2), chunk("MTrk", track), chunk("MTrk", track)}), false},
        {"format 3", join({header(3, 1), chunk("MTrk", track)}), false},
        {"no tracks", header(1, 0), false},
        {"SMPTE division", join({header(0, 1, 0xE728), chunk("MTrk", track)}), false},
        {"zero division", join({header(0, 1, 0), chunk("MTrk", track)}), false},
        {"a longer header",
         join({{'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 1, 0xE0, 0, 0}, chunk("MTrk", track)}),
         false},
        {"a data byte with its top bit set",
         join({header(0, 1), chunk("MTrk", join({{0x00, 0x90, 0x80, 100}, kEnd}))}), false},
        {"running status with no status before",
         join({header(0, 1), chunk("MTrk", join({{0x00, 60, 100}, kEnd}))}), false},
        {"a delta time of five bytes",
         join({header(0, 1),
               chunk("MTrk", join({{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}, kEnd}))}),
         false},
        {"a system common message",
         join({header(0, 1), chunk("MTrk", join({{0x00, 0xF2, 0, 0}, kEnd}))}), false},
        {"a meta event longer than its track",
         join({header(0, 1), chunk("MTrk", {0x00, 0xFF, 0x01, 0x7F, 'x'})}), false},
        // The synthesiser's player refuses these whole, so that they would play as silence.
        {"a tempo of two bytes",
         join({header(0, 1), chunk("MTrk", join({{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, track}))}),
         false},
        {"a tempo of zero",
         join({header(0, 1), chunk("MTrk", join({{0x00, 0xFF, 0x51, 0x03, 0, 0, 0}, track}))}),
         false},
        {"a time signature of three bytes",
         join({header(0, 1), chunk("MTrk", join({{0x00, 0xFF, 0x58, 0x03, 4, 2, 24}, track}))}),
         false},
        {"129 tracks",
         [&] {
             // 129 one-event tracks are refused while 128 (the next case) are accepted: together
             // the two cases pin the limit on the track count.
             Bytes b = header(1, 129);
             for (int i = 0; i < 129; ++i)
                 b = join({b, chunk("MTrk", kEnd)});
             return b;
         }(),
         false},
        {"128 tracks",
         [&] {
             Bytes b = header(1, 128);
             for (int i = 0; i < 128; ++i)
                 b = join({b, chunk("MTrk", kEnd)});
             return b;
         }(),
         true},
        {"a chunk type that is not text",
         join({header(1, 2), chunk("MTrk", track), chunk("\x01\x02\x03\x04", {}),
               chunk("MTrk", kEnd)}),
         false},
    };
}

TEST(StandardMidiFile, AcceptsWellFormedFilesAndRejectsDamagedOnes) {
    // Every case runs even after a failure, and `what` tells which one failed.
    for (const Case& c : cases())
        EXPECT_EQ(IsStandardMidiFile(c.bytes), c.valid) << c.what;
}

TEST(StandardMidiFile, EveryTruncationOfAValidFileIsRejected) {
    // The reader must accept the whole file first; otherwise a rejection of its prefixes would
    // prove nothing.
    const Bytes full = MakeSmf(3);
    ASSERT_TRUE(IsStandardMidiFile(full));
    // Prefixes of 0 up to size−1 bytes are tried, so a cut inside the header, inside a chunk
    // length or inside the last event is each refused.
    for (std::size_t n = 0; n < full.size(); ++n)
        EXPECT_FALSE(IsStandardMidiFile(std::span(full.data(), n))) << n << " bytes";
}

TEST(Loader, LoadsAStandardMidiFileAndNothingElse) {
    const TempFolder own("zobrak-loader-");
    const fs::path& dir = own.path();
    // A folder named like a piece, so that a load meets a path that exists but is not a file.
    fs::create_directories(dir / "folder.mid");
    const Bytes good = MakeSmf(2);
    Bytes truncated = good;
    truncated.pop_back();
    WriteFile(dir / "good.mid", good);
    WriteFile(dir / "empty.mid", {});
    WriteFile(dir / "text.mid", {'n', 'o', 't', 'e', 's'});
    WriteFile(dir / "truncated.mid", truncated);
    DirectMusicLoader loader;
    // A good file loads with its bytes unchanged.
    const auto segment = loader.LoadSegment((dir / "good.mid").string());
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->Bytes(), good);
    // These fail before any contents are read: the path is missing, is a folder, or is empty. No
    // segment is made at all.
    for (const char* bad : {"missing.mid", "folder.mid", "empty.mid"})
        EXPECT_FALSE(loader.LoadSegment((dir / bad).string())) << bad;
    // What only the contents tell is found out behind the load: the segment then has no piece,
    // or the piece of the segment it replaces.
    for (const char* bad : {"text.mid", "truncated.mid"}) {
        // A file that opens but does not read as MIDI still gives a segment, with no bytes.
        const auto none = loader.LoadSegment((dir / bad).string());
        ASSERT_TRUE(none) << bad;
        EXPECT_TRUE(none->Bytes().empty()) << bad;
        // Passing the earlier segment makes the failed load keep that segment's piece instead.
        const auto kept = loader.LoadSegment((dir / bad).string(), segment);
        ASSERT_TRUE(kept) << bad;
        EXPECT_EQ(kept->Bytes(), good) << bad;
    }
    // An existing folder with a trailing slash is taken as the search directory.
    EXPECT_TRUE(loader.SetSearchDirectory(dir.string() + "/"));
}

} // namespace

namespace {

// An event many years after the one before waits longer than one event can hold: events that
// send nothing carry the rest of the wait, and it still falls on the run that sends it.
TEST(MidiSequence, AWaitTooLongForOneEventIsCarriedByEventsThatSendNothing) {
    // With a division of 1 tick a quarter, the tempo FF FF FF (16 777 215 µs) makes each tick
    // about 16.7 s. The delta FF FF FF 7F is the largest four-byte quantity, 2^28 − 1 ticks.
    const Bytes track = {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, // 16.7 s a quarter
                         0x00, 0x90, 60,   100,                    // a note at once
                         0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60,   0, // and its end 2^28 quarters later
                         0x00, 0xFF, 0x2F, 0x00};
    zobrak::audio::MidiSequence sequence;
    ASSERT_TRUE(zobrak::audio::ReadMidiSequence(join({header(0, 1, 1), chunk("MTrk", track)}), 0,
                                                sequence));
    // Waits are summed over every event. Events with status kWait are fillers that send nothing,
    // and all others are collected as sent statuses.
    int64_t waited = 0, fillers = 0;
    std::vector<uint8_t> sent;
    for (const auto& e : sequence.events) {
        waited += e.wait;
        if (e.status == zobrak::audio::MidiEvent::kWait)
            ++fillers;
        else
            sent.push_back(e.status);
    }
    EXPECT_EQ(sent, std::vector<uint8_t>({0x90, 0x80}));
    EXPECT_GT(fillers, 0);
    // The total must pass 2^32, so a single 32-bit wait could not have held it; that is why
    // fillers exist.
    EXPECT_GT(waited, int64_t(1) << 32);
    // The end-of-track event comes at delta 0, so it adds no wait. The sum of all waits must
    // therefore equal the position recorded as the sequence's last block.
    EXPECT_EQ(waited, sequence.lastBlock) << "the note's end is the last thing sent";
    EXPECT_EQ(sequence.events.back().status, 0x80);
}

} // namespace
