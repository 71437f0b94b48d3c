#include "audio/MidiFile.h"

#include <algorithm>
#include <cstring>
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

// What reading one event of a track came to.
enum class Step { Event, Skipped, Damaged };

// The meta events whose size the player checks: it refuses the whole file when one of them has
// another size.
bool metaHasItsSize(uint8_t type, uint32_t length) {
    const struct {
        uint8_t type;
        uint32_t length;
    } fixed[] = {{0x2F, 0}, {0x51, 3}, {0x54, 5}, {0x58, 4}, {0x59, 2}};
    for (const auto& f : fixed)
        if (type == f.type)
            return length == f.length;
    return true;
}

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
    bool readDeltaAndStatus(TrackEvent& e, uint8_t& status);
    // A variable-length size whose data lies inside the chunk.
    bool readLength(uint32_t& length) {
        return readVarLen(t_, pos_, length) && length <= t_.size() - pos_;
    }
    Step readEvent(uint8_t status, TrackEvent& e);
    Step readMeta(TrackEvent& e);
    Step readSysEx(TrackEvent& e);
    Step readChannel(uint8_t status, TrackEvent& e);

    std::span<const uint8_t> t_;
    std::size_t base_;
    std::size_t pos_ = 0;
    uint8_t running_ = 0;
    uint64_t tick_ = 0;
    bool ended_ = false;
    bool bad_ = false;
};

bool TrackReader::next(TrackEvent& e) {
    while (!ended_) {
        if (pos_ >= t_.size()) {
            ended_ = true; // the chunk's end ends the track for the player as well
            return false;
        }
        uint8_t status = 0;
        if (!readDeltaAndStatus(e, status))
            return fail();
        switch (readEvent(status, e)) {
        case Step::Event:
            return true;
        case Step::Skipped:
            break;
        case Step::Damaged:
            return fail();
        }
    }
    return false;
}

// The event's time and its status byte, which a data byte takes from the channel message before.
bool TrackReader::readDeltaAndStatus(TrackEvent& e, uint8_t& status) {
    uint32_t delta;
    if (!readVarLen(t_, pos_, delta) || pos_ >= t_.size())
        return false;
    tick_ += delta;
    e = TrackEvent{};
    e.tick = tick_;
    status = t_[pos_];
    if (status & 0x80) {
        ++pos_;
        return true;
    }
    status = running_;
    return running_ != 0; // a data byte with no status to run on is damage
}

Step TrackReader::readEvent(uint8_t status, TrackEvent& e) {
    if (status == 0xFF)
        return readMeta(e);
    if (status == 0xF0 || status == 0xF7)
        return readSysEx(e);
    if (status >= 0xF0)
        return Step::Damaged; // system common and real-time messages have no place in a file
    return readChannel(status, e);
}

Step TrackReader::readMeta(TrackEvent& e) {
    if (pos_ >= t_.size())
        return Step::Damaged;
    const uint8_t type = t_[pos_++];
    uint32_t length;
    if (!readLength(length) || !metaHasItsSize(type, length))
        return Step::Damaged;
    const uint8_t* data = t_.data() + pos_;
    pos_ += length;
    running_ = 0;
    switch (type) {
    case 0x2F:
        ended_ = true; // the player reads no further: what follows is never heard
        e.type = TrackEvent::Type::End;
        return Step::Event;
    case 0x51:
        e.value = (uint32_t(data[0]) << 16) | (uint32_t(data[1]) << 8) | data[2];
        if (e.value == 0)
            return Step::Damaged; // no time at all between ticks: the player cannot keep it
        e.type = TrackEvent::Type::Tempo;
        return Step::Event;
    case 0x01:
    case 0x05:
        // Text and lyrics send nothing but keep their track going until they are due.
        e.type = TrackEvent::Type::Marker;
        return Step::Event;
    default:
        return Step::Skipped;
    }
}

Step TrackReader::readSysEx(TrackEvent& e) {
    uint32_t length;
    if (!readLength(length))
        return Step::Damaged;
    const std::size_t at = pos_;
    pos_ += length;
    running_ = 0;
    if (length == 0)
        return Step::Skipped;
    e.type = TrackEvent::Type::SysEx;
    e.value = uint32_t(base_ + at);
    e.length = t_[at + length - 1] == 0xF7 ? length - 1 : length;
    return Step::Event;
}

Step TrackReader::readChannel(uint8_t status, TrackEvent& e) {
    const int kind = status >> 4;
    const std::size_t dataBytes = (kind == 0xC || kind == 0xD) ? 1 : 2;
    if (dataBytes > t_.size() - pos_)
        return Step::Damaged;
    for (std::size_t i = 0; i < dataBytes; ++i)
        if (t_[pos_ + i] & 0x80)
            return Step::Damaged;
    e.type = TrackEvent::Type::Channel;
    e.status = status;
    e.data1 = t_[pos_];
    e.data2 = dataBytes == 2 ? t_[pos_ + 1] : uint8_t(0);
    pos_ += dataBytes;
    running_ = status;
    return Step::Event;
}

// What the check of a whole file finds: its time division, its track chunks, and how much a
// sequence of it can hold at most.
struct FileLayout {
    uint16_t division = 0;
    uint16_t trackCount = 0; // as the header names them
    struct Chunk {
        std::size_t at, length; // the chunk's data
    };
    std::vector<Chunk> tracks;
    std::size_t events = 0;     // channel messages and SysEx
    std::size_t sysexBytes = 0; // their payloads with their lengths
    uint64_t lastTick = 0;      // of the event read last in any track

    void add(const TrackEvent& e) {
        lastTick = std::max(lastTick, e.tick);
        if (e.type == TrackEvent::Type::Channel)
            ++events;
        if (e.type == TrackEvent::Type::SysEx) {
            ++events;
            sysexBytes += 4 + e.length;
        }
    }
};

constexpr std::size_t kHeaderBytes = 14; // "MThd", its length (6), format, tracks, division

// The header chunk, exactly as the player reads it.
bool readHeader(std::span<const uint8_t> bytes, FileLayout& layout) {
    if (bytes.size() < kHeaderBytes)
        return false;
    const uint8_t* d = bytes.data();
    // The player reads a header of exactly six bytes.
    if (std::memcmp(d, "MThd", 4) != 0 || be32(d + 4) != 6)
        return false;
    const uint16_t format = be16(d + 8);
    const uint16_t tracks = be16(d + 10);
    const uint16_t division = be16(d + 12);
    // SMPTE time (high bit set) cannot be played by the player, and a zero division is no time.
    if (format > 2 || tracks == 0 || tracks > kMaxTracks || (format == 0 && tracks != 1) ||
        division == 0 || (division & 0x8000))
        return false;
    layout.division = division;
    layout.trackCount = tracks;
    return true;
}

// The chunk at `pos`: its four-character type and its length, which must lie inside the file.
bool readChunkHeader(std::span<const uint8_t> bytes, std::size_t pos, bool& isTrack,
                     std::size_t& length) {
    const uint8_t* d = bytes.data();
    if (bytes.size() - pos < 8)
        return false;
    for (int i = 0; i < 4; ++i)
        if (d[pos + i] < 0x20 || d[pos + i] > 0x7E)
            return false; // chunk types are four printable characters
    length = be32(d + pos + 4);
    isTrack = std::memcmp(d + pos, "MTrk", 4) == 0;
    return length <= bytes.size() - pos - 8;
}

// A track chunk's data read through to its end.
bool readTrack(std::span<const uint8_t> bytes, const FileLayout::Chunk& chunk, FileLayout& layout) {
    TrackReader reader(bytes.subspan(chunk.at, chunk.length), chunk.at);
    TrackEvent e;
    while (reader.next(e))
        layout.add(e);
    if (reader.bad())
        return false;
    layout.tracks.push_back(chunk);
    return true;
}

// The one check: the header, the chunks and every track read through.
bool readFile(std::span<const uint8_t> bytes, FileLayout& layout) {
    if (!readHeader(bytes, layout))
        return false;
    std::size_t pos = kHeaderBytes;
    while (layout.tracks.size() < layout.trackCount) {
        bool isTrack = false;
        std::size_t length = 0;
        if (!readChunkHeader(bytes, pos, isTrack, length))
            return false;
        if (isTrack && !readTrack(bytes, {pos + 8, length}, layout))
            return false;
        pos += 8 + length;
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

// The player's runs over a checked file: the tracks are read once more, side by side, each an
// event ahead, and every run sends what is due by then.
class PlayerRuns {
  public:
    PlayerRuns(std::span<const uint8_t> bytes, const FileLayout& layout, MidiSequence& out,
               const std::function<bool()>& stop)
        : bytes_(bytes), clock_(layout.division), out_(out), writer_(out), stop_(stop) {
        tracks_.reserve(layout.tracks.size());
        for (const FileLayout::Chunk& c : layout.tracks) {
            Cursor& cursor = tracks_.emplace_back(
                Cursor{TrackReader(bytes.subspan(c.at, c.length), c.at), TrackEvent{}, false});
            cursor.left = cursor.reader.next(cursor.next);
        }
    }

    // Every run from the first to the one that sends the last events, which becomes the
    // sequence's last block. A start point above 0 is where the first run stands: the notes
    // before it are skipped, all else before it is sent at once. False when stop said so.
    bool play(int startTicks) {
        int64_t block = 0;
        bool seeking = startTicks > 0;
        while (anyLeft()) {
            const Run run{block, PlayerClock::msecAt(block), clock_.ticksAt(block)};
            // What is sent at this run is heard from the next block on.
            if (!sendDue(run, seeking ? startTicks : run.now, seeking))
                return false;
            if (seeking)
                clock_.restartAt(run.msec, startTicks);
            seeking = false;
            const uint64_t soonest = soonestTick();
            if (soonest == kNone)
                break; // every track is at its end
            const int64_t reached = clock_.firstBlockReaching(block, soonest);
            if (reached < 0)
                break; // the rest is never heard: the piece ends here
            block = reached;
        }
        out_.lastBlock = block;
        return true;
    }

  private:
    struct Cursor {
        TrackReader reader;
        TrackEvent next;
        bool left;
    };
    // One run of the player's clock: its block, and the time and tick it stands at.
    struct Run {
        int64_t block, msec, now;
    };
    static constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();

    bool anyLeft() const {
        return std::any_of(tracks_.begin(), tracks_.end(), [](const Cursor& t) { return t.left; });
    }

    // The tick of the next event of any track; kNone when every track is at its end.
    uint64_t soonestTick() const {
        uint64_t soonest = kNone;
        for (const Cursor& t : tracks_)
            if (t.left)
                soonest = std::min(soonest, t.next.tick);
        return soonest;
    }

    // Track by track, every event up to tick `due`; false when stop, asked now and then, said so.
    bool sendDue(const Run& run, int64_t due, bool seeking) {
        for (Cursor& t : tracks_) {
            for (; t.left && int64_t(t.next.tick) <= due; t.left = t.reader.next(t.next)) {
                send(t.next, run, seeking && int64_t(t.next.tick) != due);
                if (++sinceAsked_ == 65536) {
                    sinceAsked_ = 0;
                    if (stop_ && stop_())
                        return false;
                }
            }
        }
        return true;
    }

    void send(const TrackEvent& e, const Run& run, bool beforeTheStart) {
        switch (e.type) {
        case TrackEvent::Type::Channel: {
            const int kind = e.status >> 4;
            if (beforeTheStart && (kind == 0x8 || kind == 0x9))
                break; // a note before the start point
            writer_.channel(run.block, e.status, e.data1, e.data2);
            break;
        }
        case TrackEvent::Type::SysEx:
            writer_.sysex(run.block, bytes_.subspan(e.value, e.length));
            break;
        case TrackEvent::Type::Tempo:
            clock_.setTempo(e.value, run.msec, run.now);
            break;
        case TrackEvent::Type::Marker:
        case TrackEvent::Type::End:
            break;
        }
    }

    std::span<const uint8_t> bytes_;
    std::vector<Cursor> tracks_;
    PlayerClock clock_;
    MidiSequence& out_;
    SequenceWriter writer_;
    const std::function<bool()>& stop_;
    std::size_t sinceAsked_ = 0;
};

} // namespace

bool ReadMidiSequence(std::span<const uint8_t> bytes, int startTicks, MidiSequence& out,
                      const std::function<bool()>& stop) {
    out = {};
    FileLayout layout;
    if (!readFile(bytes, layout))
        return false;
    // Room for every event at once: the list never grows by copying itself (a few waits of
    // centuries aside).
    out.events.reserve(layout.events);
    out.sysex.reserve(layout.sysexBytes);
    // Like the player, a start point past the end is no start point.
    const bool seek = startTicks > 0 && uint64_t(startTicks) <= layout.lastTick;
    if (!PlayerRuns(bytes, layout, out, stop).play(seek ? startTicks : 0)) {
        out = {};
        return false;
    }
    if (out.events.capacity() > out.events.size() + out.events.size() / 8)
        out.events.shrink_to_fit(); // a start point skipped many notes
    return true;
}

} // namespace zobrak::audio
