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
    uint64_t tick = 0;
    Type type = Type::End;
    uint8_t status = 0, data1 = 0, data2 = 0;
    uint32_t value = 0; // Tempo: microseconds a quarter note; SysEx: offset in the file
    uint32_t length = 0;
};

// Reads one track chunk an event at a time, checking it as it goes, and gives what the player
// keeps of it. `base` is where the chunk's data starts in the file.
class TrackReader {
  public:
    TrackReader(std::span<const uint8_t> chunk, std::size_t base) : t_(chunk), base_(base) {}
    // The next event; false at the track's end (its end-of-track event, given last, or its
    // chunk's end) and when the track is damaged, which bad() then tells.
    bool next(TrackEvent& e);
    bool bad() const { return bad_; }

  private:
    bool fail() {
        bad_ = true;
        ended_ = true;
        return false;
    }
    std::span<const uint8_t> t_;
    std::size_t base_;
    std::size_t pos_ = 0;
    uint8_t running_ = 0;
    uint64_t tick_ = 0;
    bool ended_ = false;
    bool bad_ = false;
};

bool TrackReader::next(TrackEvent& e) {
    const std::span<const uint8_t> t = t_;
    std::size_t& pos = pos_;
    while (!ended_) {
        if (pos >= t.size()) {
            ended_ = true; // the chunk's end ends the track for the player as well
            return false;
        }
        uint32_t delta;
        if (!readVarLen(t, pos, delta) || pos >= t.size())
            return fail();
        tick_ += delta;
        e = TrackEvent{};
        e.tick = tick_;
        uint8_t status = t[pos];
        if (status & 0x80) {
            ++pos;
        } else if (running_) {
            status = running_;
        } else {
            return fail(); // data byte with no status to run on
        }
        if (status == 0xFF) {
            if (pos >= t.size())
                return fail();
            const uint8_t type = t[pos++];
            uint32_t len;
            if (!readVarLen(t, pos, len) || len > t.size() - pos)
                return fail();
            const uint8_t* data = t.data() + pos;
            // The player refuses the whole file when one of these has another size.
            const struct {
                uint8_t type;
                uint32_t len;
            } fixed[] = {{0x2F, 0}, {0x51, 3}, {0x54, 5}, {0x58, 4}, {0x59, 2}};
            for (const auto& f : fixed)
                if (type == f.type && len != f.len)
                    return fail();
            pos += len;
            running_ = 0;
            if (type == 0x2F) {
                ended_ = true; // the player reads no further: what follows is never heard
                e.type = TrackEvent::Type::End;
                return true;
            }
            if (type == 0x51) {
                const uint32_t tempo =
                    (uint32_t(data[0]) << 16) | (uint32_t(data[1]) << 8) | data[2];
                if (tempo == 0)
                    return fail(); // no time at all between ticks: the player cannot keep it
                e.type = TrackEvent::Type::Tempo;
                e.value = tempo;
                return true;
            }
            if (type == 0x01 || type == 0x05) {
                // Text and lyrics send nothing but keep their track going until they are due.
                e.type = TrackEvent::Type::Marker;
                return true;
            }
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t len;
            if (!readVarLen(t, pos, len) || len > t.size() - pos)
                return fail();
            const std::size_t at = pos;
            pos += len;
            running_ = 0;
            if (len > 0) {
                e.type = TrackEvent::Type::SysEx;
                e.value = uint32_t(base_ + at);
                e.length = t[at + len - 1] == 0xF7 ? len - 1 : len;
                return true;
            }
        } else if (status >= 0xF0) {
            return fail(); // system common and real-time messages have no place in a file
        } else {
            const int kind = status >> 4;
            const std::size_t dataBytes = (kind == 0xC || kind == 0xD) ? 1 : 2;
            if (dataBytes > t.size() - pos)
                return fail();
            for (std::size_t i = 0; i < dataBytes; ++i)
                if (t[pos + i] & 0x80)
                    return fail();
            e.type = TrackEvent::Type::Channel;
            e.status = status;
            e.data1 = t[pos];
            e.data2 = dataBytes == 2 ? t[pos + 1] : uint8_t(0);
            pos += dataBytes;
            running_ = status;
            return true;
        }
    }
    return false;
}

// What the check of a whole file finds: its time division, its track chunks, and how much a
// sequence of it can hold at most.
struct FileLayout {
    uint16_t division = 0;
    struct Chunk {
        std::size_t at, length; // the chunk's data
    };
    std::vector<Chunk> tracks;
    std::size_t events = 0;     // channel messages and SysEx
    std::size_t sysexBytes = 0; // their payloads with their lengths
    uint64_t lastTick = 0;      // of the event read last in any track
};

// The one check: the header, the chunks and every track read through.
bool readFile(std::span<const uint8_t> bytes, FileLayout* layout) {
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
    if (layout)
        layout->division = division;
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
            TrackReader reader(bytes.subspan(pos + 8, len), pos + 8);
            TrackEvent e;
            while (reader.next(e)) {
                if (!layout)
                    continue;
                layout->lastTick = std::max(layout->lastTick, e.tick);
                if (e.type == TrackEvent::Type::Channel)
                    ++layout->events;
                if (e.type == TrackEvent::Type::SysEx) {
                    ++layout->events;
                    layout->sysexBytes += 4 + e.length;
                }
            }
            if (reader.bad())
                return false;
            if (layout)
                layout->tracks.push_back({pos + 8, len});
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
    return readFile(bytes, nullptr);
}

namespace {

// Appends the events of a sequence in the compact form, each with its wait since the one before.
class SequenceWriter {
  public:
    explicit SequenceWriter(MidiSequence& out) : out_(out) {}
    void channel(int64_t block, uint8_t status, uint8_t data1, uint8_t data2) {
        waitUntil(block);
        out_.events.push_back({uint32_t(block - at_), status, data1, data2, 0});
        at_ = block;
    }
    void sysex(int64_t block, std::span<const uint8_t> payload) {
        channel(block, MidiEvent::kSysEx, 0, 0);
        const uint32_t n = uint32_t(payload.size());
        for (int s = 0; s < 32; s += 8)
            out_.sysex.push_back(uint8_t(n >> s));
        out_.sysex.insert(out_.sysex.end(), payload.begin(), payload.end());
    }

  private:
    // Waits too long for one event are made of events that send nothing.
    void waitUntil(int64_t block) {
        constexpr int64_t most = std::numeric_limits<uint32_t>::max();
        while (block - at_ > most) {
            out_.events.push_back({uint32_t(most), MidiEvent::kWait, 0, 0, 0});
            at_ += most;
        }
    }
    MidiSequence& out_;
    int64_t at_ = 0; // the blocks waited by the events so far
};

} // namespace

bool ReadMidiSequence(std::span<const uint8_t> bytes, int startTicks, MidiSequence& out,
                      const std::function<bool()>& stop) {
    out = {};
    FileLayout layout;
    if (!readFile(bytes, &layout))
        return false;
    // Room for every event at once: the list never grows by copying itself (a few waits of
    // centuries aside).
    out.events.reserve(layout.events);
    out.sysex.reserve(layout.sysexBytes);
    // The tracks are read once more, side by side, each an event ahead.
    struct Cursor {
        TrackReader reader;
        TrackEvent next;
        bool left;
    };
    std::vector<Cursor> tracks;
    tracks.reserve(layout.tracks.size());
    for (const FileLayout::Chunk& c : layout.tracks) {
        Cursor& cursor = tracks.emplace_back(
            Cursor{TrackReader(bytes.subspan(c.at, c.length), c.at), TrackEvent{}, false});
        cursor.left = cursor.reader.next(cursor.next);
    }
    // Like the player, a start point past the end is no start point.
    const bool seek = startTicks > 0 && uint64_t(startTicks) <= layout.lastTick;
    PlayerClock clock(layout.division);
    SequenceWriter writer(out);
    int64_t block = 0;
    bool first = true;
    std::size_t sinceAsked = 0;
    for (;;) {
        bool left = false;
        for (const Cursor& t : tracks)
            left = left || t.left;
        if (!left)
            break;
        const int64_t msec = PlayerClock::msecAt(block);
        const int64_t now = clock.ticksAt(block);
        const bool seeking = first && seek;
        const int64_t due = seeking ? startTicks : now;
        // What is sent at this run is heard from the next block on.
        for (Cursor& t : tracks) {
            for (; t.left && int64_t(t.next.tick) <= due; t.left = t.reader.next(t.next)) {
                const TrackEvent& e = t.next;
                switch (e.type) {
                case TrackEvent::Type::Channel: {
                    const int kind = e.status >> 4;
                    if (seeking && int64_t(e.tick) != due && (kind == 0x8 || kind == 0x9))
                        break; // a note before the start point
                    writer.channel(block, e.status, e.data1, e.data2);
                    break;
                }
                case TrackEvent::Type::SysEx:
                    writer.sysex(block, bytes.subspan(e.value, e.length));
                    break;
                case TrackEvent::Type::Tempo:
                    clock.setTempo(e.value, msec, now);
                    break;
                case TrackEvent::Type::Marker:
                case TrackEvent::Type::End:
                    break;
                }
                if (++sinceAsked == 65536) {
                    sinceAsked = 0;
                    if (stop && stop()) {
                        out = {};
                        return false;
                    }
                }
            }
        }
        if (seeking)
            clock.restartAt(msec, startTicks);
        first = false;
        uint64_t soonest = std::numeric_limits<uint64_t>::max();
        for (const Cursor& t : tracks)
            if (t.left)
                soonest = std::min(soonest, t.next.tick);
        if (soonest == std::numeric_limits<uint64_t>::max())
            break; // every track is at its end
        const int64_t reached = clock.firstBlockReaching(block, soonest);
        if (reached < 0)
            break; // the rest is never heard: the piece ends here
        block = reached;
    }
    out.lastBlock = block;
    if (out.events.capacity() > out.events.size() + out.events.size() / 8)
        out.events.shrink_to_fit(); // a start point skipped many notes
    return true;
}

} // namespace zobrak::audio
