#pragma once
// The check that a byte image is a complete standard MIDI file that the player can play. The
// player itself accepts any bytes and plays a damaged file as silence, so we check first.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zobrak::audio {

// True for a standard MIDI file: a six-byte "MThd" header of format 0, 1 or 2 with a metrical
// time division, followed (after any chunks of other types) by as many "MTrk" chunks as the header
// names, every chunk lying inside the file, every track made of well-formed events and ending
// with its end-of-track meta event.
bool IsStandardMidiFile(std::span<const uint8_t> bytes);

} // namespace zobrak::audio
