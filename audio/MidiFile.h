#pragma once
// The standard MIDI file reader. It checks that a byte image is a complete file that the
// synthesiser plays as written (a damaged file would otherwise play as silence) and turns it into
// the list of events that the mixer sends to the synthesiser.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zobrak::audio {

// One message for the synthesiser in a piece as the mixer plays it. Eight bytes, so that a piece
// costs eight bytes an event: at most 64 MiB for the largest file the music loader takes
// (16 MiB of events of two bytes each), 8 MB for a file of a million events.
struct MidiEvent {
    static constexpr uint8_t kWait = 0x00;  // sends nothing: a wait longer than `wait` can hold
    static constexpr uint8_t kSysEx = 0xF0; // the next payload of MidiSequence::sysex
    uint32_t wait = 0;  // synthesiser blocks since the event before (the first: since the start)
    uint8_t status = 0; // a channel message's status byte (channel included), kSysEx or kWait
    uint8_t data1 = 0;  // a channel message's data bytes
    uint8_t data2 = 0;
    uint8_t unused = 0;
};
static_assert(sizeof(MidiEvent) == 8);

// A piece as the mixer plays it at 44100 Hz: all tracks merged in the order they are sent, the
// tempo map applied. The events are timed the way the synthesiser's own file player times them
// (its clock runs once a 64-frame block, in whole milliseconds, and takes a tempo change up at
// its next run; what it sends at one run is heard from the next block on), so that a piece
// sounds exactly as the player played it. An event that waited `b` blocks in all since the start
// is sent at frame (b + 1) * kBlock.
struct MidiSequence {
    static constexpr int kBlock = 64;
    std::vector<MidiEvent> events; // in the order they are sent
    // The SysEx payloads in the order they are sent, each without F0 and F7 and after its
    // length (four bytes, little-endian).
    std::vector<uint8_t> sysex;
    // The player's run (a block number) that sent the last events. From there on the piece
    // ends as the player's did: once no voice sounds any more, and two seconds later.
    int64_t lastBlock = 0;
    // The player's clock at the run of a block: milliseconds since the start.
    static int64_t msecAt(int64_t block) {
        return int64_t(1000.0 * double(block * kBlock) / 44100.0);
    }
    // The frame at which an event that waited `blocks` blocks in all is sent.
    static int64_t frameAt(int64_t blocks) { return (blocks + 1) * kBlock; }
};

// Reads a standard MIDI file into out, starting at startTicks (MIDI ticks from the beginning):
// the notes before it are skipped, the controllers, programs and tempos before it are sent at the
// start. A standard MIDI file is a six-byte "MThd" header of format 0, 1 or 2 with a metrical
// time division, followed (after any chunks of other types) by as many "MTrk" chunks as the
// header names (at most 128), every chunk lying inside the file, every track made of well-formed
// events (meta events of a fixed size having that size, tempos above zero) and ending with its
// end-of-track meta event or with its chunk. False for any other file, and when `stop` (asked now
// and then) answers true; out is then empty.
bool ReadMidiSequence(std::span<const uint8_t> bytes, int startTicks, MidiSequence& out,
                      const std::function<bool()>& stop = {});

} // namespace zobrak::audio
