#include "MidiFile.h"

namespace zobrak::audio {

namespace {

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t be16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}

// A variable-length quantity: at most four bytes.
bool readVarLen(std::span<const uint8_t> t, std::size_t& pos, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= t.size())
            return false;
        const uint8_t b = t[pos++];
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

bool checkTrack(std::span<const uint8_t> t) {
    std::size_t pos = 0;
    uint8_t running = 0;
    while (pos < t.size()) {
        uint32_t delta;
        if (!readVarLen(t, pos, delta) || pos >= t.size())
            return false;
        uint8_t status = t[pos];
        if (status & 0x80) {
            ++pos;
        } else if (running) {
            status = running;
        } else {
            return false; // data byte with no status to run on
        }
        if (status == 0xFF) {
            if (pos >= t.size())
                return false;
            const uint8_t type = t[pos++];
            uint32_t len;
            if (!readVarLen(t, pos, len) || len > t.size() - pos)
                return false;
            if (type == 0x2F)
                return len == 0; // the player reads no further: what follows is never heard
            pos += len;
            running = 0;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            if (!readVarLen(t, pos, len) || len > t.size() - pos)
                return false;
            pos += len;
            running = 0;
        } else if (status >= 0xF0) {
            return false; // system common and real-time messages have no place in a file
        } else {
            const int kind = status >> 4;
            const std::size_t dataBytes = (kind == 0xC || kind == 0xD) ? 1 : 2;
            if (dataBytes > t.size() - pos)
                return false;
            for (std::size_t i = 0; i < dataBytes; ++i)
                if (t[pos + i] & 0x80)
                    return false;
            pos += dataBytes;
            running = status;
        }
    }
    return true; // the chunk's end ends the track for the player as well
}

} // namespace

bool IsStandardMidiFile(std::span<const uint8_t> bytes) {
    const std::size_t size = bytes.size();
    if (size < 14)
        return false;
    const uint8_t* d = bytes.data();
    if (d[0] != 'M' || d[1] != 'T' || d[2] != 'h' || d[3] != 'd')
        return false;
    const uint32_t headerLen = be32(d + 4);
    // The player reads a header of exactly six bytes.
    if (headerLen != 6)
        return false;
    const uint16_t format = be16(d + 8);
    const uint16_t tracks = be16(d + 10);
    const uint16_t division = be16(d + 12);
    // SMPTE time (high bit set) cannot be played by the player, and a zero division is no time.
    if (format > 2 || tracks == 0 || (format == 0 && tracks != 1) || division == 0 ||
        (division & 0x8000))
        return false;
    std::size_t pos = 8 + std::size_t(headerLen);
    unsigned found = 0;
    while (found < tracks) {
        if (size - pos < 8)
            return false;
        for (int i = 0; i < 4; ++i)
            if (d[pos + i] < 0x20 || d[pos + i] > 0x7E)
                return false; // chunk types are four printable characters
        const uint32_t len = be32(d + pos + 4);
        if (len > size - pos - 8)
            return false;
        const bool isTrack =
            d[pos] == 'M' && d[pos + 1] == 'T' && d[pos + 2] == 'r' && d[pos + 3] == 'k';
        if (isTrack) {
            if (!checkTrack(bytes.subspan(pos + 8, len)))
                return false;
            ++found;
        }
        pos += 8 + std::size_t(len);
    }
    return true;
}

} // namespace zobrak::audio
