#pragma once
// A benchmark piece as busy as background music, shared by the window's idle figure and the
// mixer's render figures.

#include <QByteArray>
#include <algorithm>
#include <vector>

namespace bench {

inline void PutVarLen(QByteArray& out, quint32 v) {
    char bytes[5];
    int n = 0;
    bytes[n++] = char(v & 0x7F);
    while ((v >>= 7) != 0) {
        bytes[n++] = char(0x80 | (v & 0x7F));
    }
    while (n > 0) {
        out += bytes[--n];
    }
}

// A standard MIDI file of about two minutes at 120 beats a minute on three channels: chords
// struck on every beat (piano), a walking bass in eighths and a melody in eighths and
// sixteenths (flute). `variant` shifts the key, so that six files differ.
inline QByteArray BenchPiece(int variant) {
    struct Event {
        quint32 tick;
        int order; // note-offs before note-ons at the same tick
        QByteArray bytes;
    };
    std::vector<Event> events;
    auto message = [](int status, int key, int velocity) {
        const char bytes[3] = {char(status), char(key), char(velocity)};
        return QByteArray(bytes, 3);
    };
    auto note = [&](quint32 at, quint32 length, int channel, int key, int velocity) {
        events.push_back({at, 1, message(0x90 | channel, key, velocity)});
        events.push_back({at + length, 0, message(0x80 | channel, key, 0)});
    };
    constexpr quint32 Beat = 480;
    const int root = 48 + variant % 6;
    const int progression[4][3] = {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}};
    const int scale[7] = {0, 2, 4, 5, 7, 9, 11};
    quint32 seed = 12345u + quint32(variant);
    auto random = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    int melody = 3;
    for (int bar = 0; bar < 60; ++bar) {
        const int* chord = progression[bar % 4];
        for (int beat = 0; beat < 4; ++beat) {
            const quint32 at = quint32(bar * 4 + beat) * Beat;
            for (int k = 0; k < 3; ++k) {
                note(at, Beat - 40, 0, root + 12 + chord[k], 70);
            }
            note(at, Beat / 2 - 20, 1, root - 12 + chord[beat % 3], 90);
            note(at + Beat / 2, Beat / 2 - 20, 1, root - 12 + chord[(beat + 1) % 3] + 12, 80);
            for (int step = 0; step < 4;) {
                const int len = random(3) == 0 ? 1 : 2; // sixteenths or eighths
                melody = std::clamp(melody + random(5) - 2, 0, 13);
                const int key = root + 24 + scale[melody % 7] + 12 * (melody / 7);
                note(at + quint32(step) * Beat / 4, quint32(len) * Beat / 4 - 10, 2, key, 96);
                step += len;
            }
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    QByteArray track;
    // Tempo 500000 us a beat; programs: piano, fingered bass, flute.
    track += QByteArray::fromRawData("\x00\xFF\x51\x03\x07\xA1\x20", 7);
    track += QByteArray::fromRawData("\x00\xC0\x00\x00\xC1\x21\x00\xC2\x49", 9);
    quint32 now = 0;
    for (const Event& e : events) {
        PutVarLen(track, e.tick - now);
        now = e.tick;
        track += e.bytes;
    }
    track += QByteArray::fromRawData("\x00\xFF\x2F\x00", 4);
    QByteArray smf = QByteArray::fromRawData("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14);
    smf += "MTrk";
    const quint32 n = quint32(track.size());
    smf += char(n >> 24);
    smf += char(n >> 16);
    smf += char(n >> 8);
    smf += char(n);
    return smf + track;
}

} // namespace bench
