#include "audio/MidiFile.h"

#include <algorithm>
#include <limits>

namespace zobrak::audio {

namespace {

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t be16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}

constexpr unsigned kMaxTracks = 128; // the synthesiser's player refuses a file with more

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

// An event of one track as read, before timing.
struct TrackEvent {
    enum class Type : uint8_t { Channel, SysEx, Tempo, Marker, End };
    uint64_t tick;
    Type type;
    uint8_t status = 0, data1 = 0, data2 = 0;
    uint32_t value = 0; // Tempo: microseconds a quarter note; SysEx: offset in the file
    uint32_t length = 0;
};
using Track = std::vector<TrackEvent>;

// Checks one track chunk; with `events`, also collects what the player keeps of it. `base` is
// where the chunk's data starts in the file.
bool readTrack(std::span<const uint8_t> t, std::size_t base, Track* events) {
    std::size_t pos = 0;
    uint8_t running = 0;
    uint64_t tick = 0;
    while (pos < t.size()) {
        uint32_t delta;
        if (!readVarLen(t, pos, delta) || pos >= t.size())
            return false;
        tick += delta;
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
            const uint8_t* data = t.data() + pos;
            // The player refuses the whole file when one of these has another size.
            const struct {
                uint8_t type;
                uint32_t len;
            } fixed[] = {{0x2F, 0}, {0x51, 3}, {0x54, 5}, {0x58, 4}, {0x59, 2}};
            for (const auto& f : fixed)
                if (type == f.type && len != f.len)
                    return false;
            if (type == 0x2F) {
                if (events)
                    events->push_back({tick, TrackEvent::Type::End});
                return true; // the player reads no further: what follows is never heard
            }
            if (type == 0x51) {
                const uint32_t tempo =
                    (uint32_t(data[0]) << 16) | (uint32_t(data[1]) << 8) | data[2];
                if (tempo == 0)
                    return false; // no time at all between ticks: the player cannot keep it
                if (events)
                    events->push_back({tick, TrackEvent::Type::Tempo, 0, 0, 0, tempo});
            } else if ((type == 0x01 || type == 0x05) && events) {
                // Text and lyrics send nothing but keep their track going until they are due.
                events->push_back({tick, TrackEvent::Type::Marker});
            }
            pos += len;
            running = 0;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            if (!readVarLen(t, pos, len) || len > t.size() - pos)
                return false;
            if (events && len > 0) {
                uint32_t payload = len;
                if (t[pos + len - 1] == 0xF7)
                    --payload;
                events->push_back(
                    {tick, TrackEvent::Type::SysEx, 0, 0, 0, uint32_t(base + pos), payload});
            }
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
            if (events)
                events->push_back({tick, TrackEvent::Type::Channel, status, t[pos],
                                   dataBytes == 2 ? t[pos + 1] : uint8_t(0)});
            pos += dataBytes;
            running = status;
        }
    }
    return true; // the chunk's end ends the track for the player as well
}

// The one reader: checks the file and, with `tracks`, collects the events of each track.
bool readFile(std::span<const uint8_t> bytes, uint16_t* divisionOut,
              std::vector<Track>* tracksOut) {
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
    if (format > 2 || tracks == 0 || tracks > kMaxTracks || (format == 0 && tracks != 1) ||
        division == 0 || (division & 0x8000))
        return false;
    if (divisionOut)
        *divisionOut = division;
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
            Track* events = nullptr;
            if (tracksOut)
                events = &tracksOut->emplace_back();
            if (!readTrack(bytes.subspan(pos + 8, len), pos + 8, events))
                return false;
            ++found;
        }
        pos += 8 + std::size_t(len);
    }
    return true;
}

// The timing of the synthesiser's file player, which the music has always been played with: its
// clock runs once a 64-frame block, in whole milliseconds since the start; at each run it works
// out the current tick from the last tempo change and sends, track by track, every event due by
// then. What it sends at one run is heard from the next block on.
class PlayerClock {
  public:
    explicit PlayerClock(uint16_t division) : division_(division) { setTempo(500000, 0, 0); }
    static int64_t msecAt(int64_t block) { return MidiSequence::msecAt(block); }
    int64_t ticksAt(int64_t block) const {
        return startTicks_ + int64_t(double(msecAt(block) - startMsec_) / deltatime_ + 0.5);
    }
    void setTempo(uint32_t tempo, int64_t msec, int64_t ticks) {
        deltatime_ = float(tempo) / float(division_) / 1000.0f; // milliseconds a tick
        startMsec_ = msec;
        startTicks_ = ticks;
    }
    void restartAt(int64_t msec, int64_t ticks) {
        startMsec_ = msec;
        startTicks_ = ticks;
    }
    // The first block after `after` whose run reaches `tick`; -1 when that lies beyond any
    // piece (hundreds of years).
    int64_t firstBlockReaching(int64_t after, uint64_t tick) const {
        const double msec = double(startMsec_) + (double(tick) - double(startTicks_)) * deltatime_;
        if (msec > 1e13)
            return -1;
        int64_t b = std::max<int64_t>(after + 1, int64_t(msec * 44100.0 / (1000.0 * kBlock)) - 2);
        while (ticksAt(b) < int64_t(tick))
            ++b;
        while (b - 1 > after && ticksAt(b - 1) >= int64_t(tick))
            --b;
        return b;
    }
    static constexpr int64_t kBlock = MidiSequence::kBlock;

  private:
    uint16_t division_;
    float deltatime_ = 0;
    int64_t startMsec_ = 0;
    int64_t startTicks_ = 0;
};

} // namespace

bool IsStandardMidiFile(std::span<const uint8_t> bytes) {
    return readFile(bytes, nullptr, nullptr);
}

bool ReadMidiSequence(std::span<const uint8_t> bytes, int startTicks, MidiSequence& out) {
    out = {};
    uint16_t division = 0;
    std::vector<Track> tracks;
    if (!readFile(bytes, &division, &tracks))
        return false;
    uint64_t totalTicks = 0;
    for (const Track& t : tracks)
        if (!t.empty())
            totalTicks = std::max(totalTicks, t.back().tick);
    // Like the player, a start point past the end is no start point.
    const bool seek = startTicks > 0 && uint64_t(startTicks) <= totalTicks;
    PlayerClock clock(division);
    std::vector<std::size_t> next(tracks.size(), 0);
    int64_t block = 0;
    bool first = true;
    for (;;) {
        bool left = false;
        for (std::size_t t = 0; t < tracks.size(); ++t)
            left = left || next[t] < tracks[t].size();
        if (!left)
            break;
        const int64_t msec = PlayerClock::msecAt(block);
        const int64_t now = clock.ticksAt(block);
        const bool seeking = first && seek;
        const int64_t due = seeking ? startTicks : now;
        const int64_t frame = (block + 1) * PlayerClock::kBlock;
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            for (; next[t] < tracks[t].size() && int64_t(tracks[t][next[t]].tick) <= due;
                 ++next[t]) {
                const TrackEvent& e = tracks[t][next[t]];
                switch (e.type) {
                case TrackEvent::Type::Channel: {
                    const int kind = e.status >> 4;
                    if (seeking && int64_t(e.tick) != due && (kind == 0x8 || kind == 0x9))
                        break; // a note before the start point
                    out.events.push_back(
                        {frame, MidiEvent::Kind::Channel, e.status, e.data1, e.data2});
                    break;
                }
                case TrackEvent::Type::SysEx:
                    out.events.push_back({frame, MidiEvent::Kind::SysEx, 0, 0, 0,
                                          uint32_t(out.sysex.size()), e.length});
                    out.sysex.insert(out.sysex.end(), bytes.begin() + e.value,
                                     bytes.begin() + e.value + e.length);
                    break;
                case TrackEvent::Type::Tempo:
                    clock.setTempo(e.value, msec, now);
                    break;
                case TrackEvent::Type::Marker:
                case TrackEvent::Type::End:
                    break;
                }
            }
        }
        if (seeking)
            clock.restartAt(msec, startTicks);
        first = false;
        uint64_t soonest = std::numeric_limits<uint64_t>::max();
        for (std::size_t t = 0; t < tracks.size(); ++t)
            if (next[t] < tracks[t].size())
                soonest = std::min(soonest, tracks[t][next[t]].tick);
        if (soonest == std::numeric_limits<uint64_t>::max())
            break; // every track is at its end
        const int64_t reached = clock.firstBlockReaching(block, soonest);
        if (reached < 0)
            break; // the rest is never heard: the piece ends here
        block = reached;
    }
    out.lastBlock = block;
    return true;
}

} // namespace zobrak::audio
