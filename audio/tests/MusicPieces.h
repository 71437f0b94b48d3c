#pragma once
// Six music pieces for window tests, told apart by their pitch and instrument, and which of
// them the music module holds.

#include "audio/modDXMusicState.h"

#include <QByteArray>
#include <cstdint>

namespace musictest {

// A standard MIDI file of one long note (about a minute, so it never ends during a test).
inline QByteArray MidiPiece(int piece) {
    auto be32 = [](QByteArray& b, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) {
            b.append(char((v >> s) & 0xff));
        }
    };
    auto vlq = [](QByteArray& b, uint32_t v) {
        QByteArray tmp(1, char(v & 0x7f));
        while (v >>= 7) {
            tmp.prepend(char(0x80 | (v & 0x7f)));
        }
        b.append(tmp);
    };
    QByteArray track;
    vlq(track, 0);
    track.append("\xff\x51\x03\x07\xa1\x20", 6); // 120 beats a minute
    vlq(track, 0);
    track.append(char(0xc0)).append(char(piece)); // an instrument of its own
    vlq(track, 0);
    track.append(char(0x90)).append(char(60 + piece)).append(char(100));
    vlq(track, 96 * 120); // 120 beats
    track.append(char(0x80)).append(char(60 + piece)).append(char(0));
    vlq(track, 0);
    track.append("\xff\x2f\x00", 3);

    QByteArray smf("MThd", 4);
    be32(smf, 6);
    smf.append("\x00\x00\x00\x01\x00\x60", 6); // format 0, one track, 96 ticks a beat
    smf.append("MTrk", 4);
    be32(smf, uint32_t(track.size()));
    smf.append(track);
    return smf;
}

// Which of the six pieces the music module holds loaded (-1: none, or another).
inline int LoadedPiece() {
    if (!modDXMusic::Segment) {
        return -1;
    }
    const auto& bytes = modDXMusic::Segment->Bytes();
    const QByteArray loaded(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    for (int k = 0; k < 6; ++k) {
        if (loaded == MidiPiece(k)) {
            return k;
        }
    }
    return -1;
}

} // namespace musictest
