// The music module through the mixer, rendered offline.

#include "audio/Mixer.h"
#include "audio/PieceReader.h"
#include "audio/SynthEngine.h"
#include "audio/modDXMusic.h"
#include "audio/modDXMusicState.h"
#include "audio/tests/AudioTestSupport.h"
#include "core/tests/FifoWatch.h"
#include "core/tests/SwapBeforeOpen.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace audiotest;
using zobrak::audio::Mixer;
namespace fs = std::filesystem;

namespace {

constexpr int kBlock = 4096;

class MusicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetAudio();
        folder_ = folderOwn_.path();
        modDXMusic::MusicFolder = folder_.string() + "/";
        for (int k = 0; k < 6; ++k)
            modDXMusic::MusicFiles[k] = "Music" + std::to_string(k) + ".mid";
        WriteFile(folder_ / "Music1.mid", MakeSmf(4)); // 2 s of notes
        WriteFile(folder_ / "Music2.mid", MakeSmf(8));
    }
    void TearDown() override { ResetAudio(); }
    static std::vector<float> render(int frames) { return Mixer::global().render(frames); }
    static bool playing() {
        using namespace modDXMusic;
        return Perf && Perf->IsPlaying(Segment, SegmentState);
    }
    // Init, load piece 1, volume 70: the start-up sequence without the start.
    static void ready() {
        modDXMusic::InitMusic();
        ASSERT_TRUE(modDXMusic::MusicReady) << zobrak::audio::LastSynthLogMessage();
        ASSERT_TRUE(zobrak::audio::testing::WaitForSynth()) << zobrak::audio::LastSynthLogMessage();
        load(1);
        ASSERT_TRUE(modDXMusic::Segment);
        modDXMusic::SetMusicVolume(70);
    }
    // LoadMusic, and the wait until the piece has been read behind it, so that what is rendered
    // next is the piece from its first block.
    static void load(uint8_t piece) {
        modDXMusic::LoadMusic(piece);
        ASSERT_TRUE(zobrak::audio::testing::WaitForPieces());
    }
    // The first block of piece 1 started on a quiet engine.
    std::vector<float> freshStart() {
        modDXMusic::PlayMusic();
        return render(kBlock);
    }
    TempFolder folderOwn_{"zobrak-music-"};
    fs::path folder_;
};

TEST_F(MusicTest, PlaysOnceAndStartsAgainFromItsBeginningAfterItsEnd) {
    ready();
    const std::vector<float> first = freshStart();
    EXPECT_GT(PeakAbs(first), 0.01);
    EXPECT_TRUE(playing());

    // 2 s of notes, then the player's grace time; it must end within 6 s and not repeat.
    int rendered = kBlock;
    while (playing() && rendered < Frames(8)) {
        render(kBlock);
        rendered += kBlock;
    }
    EXPECT_FALSE(playing());
    EXPECT_GT(rendered, Frames(2));
    EXPECT_LT(rendered, Frames(6));
    EXPECT_EQ(PeakAbs(render(Frames(3))), 0.0) << "the piece repeated by itself";

    modDXMusic::PlayMusic();
    EXPECT_TRUE(playing());
    EXPECT_LT(RelativeError(render(kBlock), first), kSameStart);
}

TEST_F(MusicTest, PlayWhilePlayingGoesOnWithoutRestart) {
    ready();
    modDXMusic::PlayMusic();
    const std::vector<float> reference = render(Frames(1.5));
    modDXMusic::StopMusic();
    render(kBlock);

    modDXMusic::PlayMusic();
    render(Frames(1));
    const auto state = modDXMusic::SegmentState;
    modDXMusic::PlayMusic();
    EXPECT_EQ(modDXMusic::SegmentState, state);
    const std::vector<float> rest = render(Frames(0.5));
    const std::vector<float> expected(reference.begin() + 2 * Frames(1), reference.end());
    EXPECT_LT(RelativeError(rest, expected), kSameStart);
}

TEST_F(MusicTest, StopSilencesWithinTenMillisecondsAndPlayStartsFromTheBeginning) {
    ready();
    const std::vector<float> first = freshStart();
    render(Frames(0.6));
    modDXMusic::StopMusic();
    EXPECT_FALSE(playing());
    const std::vector<float> after = render(Frames(0.5));
    EXPECT_EQ(PeakAbs(after, 2 * Frames(0.010)), 0.0) << "music or reverb rang on after Stop";
    EXPECT_TRUE(modDXMusic::SegmentState) << "the segment state stays after a stop";

    modDXMusic::PlayMusic();
    EXPECT_LT(RelativeError(render(kBlock), first), kSameStart);
}

TEST_F(MusicTest, StopBeforeAnyStartOrWhenNotReadyDoesNothing) {
    modDXMusic::StopMusic(); // not ready
    EXPECT_FALSE(modDXMusic::MusicReady);
    ready();
    modDXMusic::StopMusic(); // no piece started yet
    EXPECT_FALSE(modDXMusic::SegmentState);
    const std::vector<float> first = freshStart();
    modDXMusic::StopMusic();
    render(kBlock);
    modDXMusic::PlayMusic();
    EXPECT_LT(RelativeError(render(kBlock), first), kSameStart);
}

struct BadFile {
    const char* name;
    std::vector<uint8_t> bytes; // empty name: the file is missing
};

class BadMusicFile : public MusicTest, public ::testing::WithParamInterface<int> {};

// A missing or empty file is refused at once and the segment stays; a file whose contents are
// no piece is found out by the reader, and the new segment then plays the old piece.
TEST_P(BadMusicFile, StopsTheMusicAndKeepsTheOldPiece) {
    std::vector<uint8_t> truncated = MakeSmf(4);
    truncated.resize(truncated.size() - 5);
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'm', 'u', 's', 'i', 'c', '\n'};
    const std::vector<uint8_t> cases[] = {{}, {}, text, truncated};
    const int which = GetParam();
    if (which > 0)
        WriteFile(folder_ / "Music3.mid", cases[which]); // 0: missing, 1: empty

    ready();
    const std::vector<float> first = freshStart();
    render(Frames(0.5));
    const auto segment = modDXMusic::Segment;
    load(3);
    EXPECT_FALSE(playing());
    if (which < 2) {
        EXPECT_EQ(modDXMusic::Segment, segment);
    }
    EXPECT_EQ(modDXMusic::Segment->Bytes(), MakeSmf(4)) << "the old piece stays loaded";
    EXPECT_EQ(PeakAbs(render(Frames(0.2)), 2 * Frames(0.010)), 0.0);
    modDXMusic::PlayMusic();
    EXPECT_LT(RelativeError(render(kBlock), first), kSameStart);
}

INSTANTIATE_TEST_SUITE_P(MissingEmptyTextTruncated, BadMusicFile, ::testing::Values(0, 1, 2, 3));

// Files that a careless editor writes and the synthesiser plays in full: they sound exactly
// like the tidy file they came from.
TEST_F(MusicTest, SloppyFilesThatTheSynthesiserPlaysAreHeardInFull) {
    const std::vector<uint8_t> tidy = MakeSmf(4); // one track, ending in its end of track
    auto withTrack = [&](std::vector<uint8_t> track) {
        std::vector<uint8_t> smf(tidy.begin(), tidy.begin() + 18);
        for (int s = 24; s >= 0; s -= 8)
            smf.push_back(uint8_t(track.size() >> s));
        smf.insert(smf.end(), track.begin(), track.end());
        return smf;
    };
    const std::vector<uint8_t> events(tidy.begin() + 22, tidy.end() - 4);
    std::vector<uint8_t> trailing(tidy.begin() + 22, tidy.end());
    trailing.insert(trailing.end(), {0x00, 0x90, 40, 127, 0x83, 0x60, 0x80, 40, 0});
    // Format 1: the tempo in a first track that has no end, the notes in a second one.
    std::vector<uint8_t> twoTracks = withTrack({tidy.begin() + 22, tidy.begin() + 29});
    twoTracks[9] = 1;  // format 1
    twoTracks[11] = 2; // two tracks
    const std::vector<uint8_t> second = withTrack({tidy.begin() + 29, tidy.end()});
    twoTracks.insert(twoTracks.end(), second.begin() + 14, second.end());
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no end of track", withTrack(events)},
        {"a note after the end of track", withTrack(trailing)},
        {"a first track with no end", twoTracks},
    };
    ready();
    const int length = Frames(2.0); // the four notes
    modDXMusic::PlayMusic();
    const std::vector<float> expected = render(length);
    ASSERT_GT(Rms(expected, std::size_t(2 * Frames(1.5))), 0.001) << "the last note is silent";
    for (const auto& c : cases) {
        modDXMusic::StopMusic();
        render(kBlock);
        WriteFile(folder_ / "Music3.mid", c.bytes);
        load(3);
        ASSERT_EQ(modDXMusic::Segment->Bytes(), c.bytes) << c.what << ": not loaded";
        modDXMusic::PlayMusic();
        EXPECT_LT(RelativeError(render(length), expected), kSameStart) << c.what;
    }
}

TEST_F(MusicTest, LoadingAnotherPieceStopsTheOneThatPlaysAndStartsNothing) {
    ready();
    modDXMusic::PlayMusic();
    render(kBlock);
    const auto segment = modDXMusic::Segment;
    modDXMusic::LoadMusic(2);
    EXPECT_NE(modDXMusic::Segment, segment);
    EXPECT_FALSE(playing());
    modDXMusic::LoadMusic(6); // above 5: nothing
    EXPECT_NE(modDXMusic::Segment, segment);
    modDXMusic::PlayMusic();
    EXPECT_TRUE(playing());
}

TEST_F(MusicTest, InitTwiceKeepsThePieceWhichPlaysOnTheNewPerformance) {
    ready();
    const std::vector<float> first = freshStart();
    const auto segment = modDXMusic::Segment;
    const std::weak_ptr<DirectMusicPerformance> perf = modDXMusic::Perf;
    modDXMusic::InitMusic();
    EXPECT_TRUE(modDXMusic::MusicReady);
    EXPECT_TRUE(perf.expired()) << "the old performance is released";
    EXPECT_EQ(modDXMusic::Segment, segment);
    EXPECT_EQ(modDXMusic::Perf->GetMasterVolume(), -900);
    modDXMusic::SetMusicVolume(70);
    EXPECT_FALSE(playing());
    render(kBlock);
    modDXMusic::PlayMusic();
    EXPECT_TRUE(playing());
    const std::vector<float> again = render(kBlock);
    EXPECT_LT(RelativeError(again, first), kSameStart);
}

TEST_F(MusicTest, VolumeReachesThePerformanceAndTheOutputInDecibels) {
    ready();
    struct Case {
        int16_t vol;
        int32_t hundredths;
    };
    const Case cases[] = {{0, -3000}, {50, -900}, {60, -480}, {70, -60}, {100, 1200}};
    double rms70 = 0;
    std::vector<double> levels;
    for (const Case& c : cases) {
        modDXMusic::StopMusic();
        render(kBlock);
        modDXMusic::SetMusicVolume(c.vol);
        EXPECT_EQ(modDXMusic::Perf->GetMasterVolume(), c.hundredths) << "Vol " << c.vol;
        modDXMusic::PlayMusic();
        const double rms = Rms(render(Frames(1)));
        levels.push_back(rms);
        if (c.vol == 70)
            rms70 = rms;
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double db = 20 * std::log10(levels[i] / rms70);
        EXPECT_NEAR(db, (cases[i].hundredths + 60) / 100.0, 1.0) << "Vol " << cases[i].vol;
    }
    // A value whose 16-bit arithmetic overflows changes nothing.
    modDXMusic::SetMusicVolume(800);
    EXPECT_EQ(modDXMusic::Perf->GetMasterVolume(), 1200);
}

// Runs every operation and reports whether any had an effect.
bool anyOperationActs() {
    modDXMusic::LoadMusic(1);
    modDXMusic::SetMusicVolume(100);
    modDXMusic::PlayMusic();
    modDXMusic::StopMusic();
    modDXMusic::PlayMusic();
    const bool heard = PeakAbs(Mixer::global().render(kBlock)) > 0;
    return heard || modDXMusic::Segment || modDXMusic::SegmentState;
}

TEST_F(MusicTest, NothingActsBeforeInitAfterCloseOrAfterAFailedInit) {
    EXPECT_FALSE(anyOperationActs()) << "before InitMusic";

    ready();
    modDXMusic::PlayMusic();
    render(kBlock);
    modDXMusic::CloseMusic();
    EXPECT_FALSE(modDXMusic::MusicReady);
    EXPECT_FALSE(modDXMusic::Perf);
    EXPECT_EQ(PeakAbs(render(kBlock), 2 * Frames(0.010)), 0.0);
    {
        const auto segment = modDXMusic::Segment;
        const auto state = modDXMusic::SegmentState;
        modDXMusic::LoadMusic(2);
        modDXMusic::PlayMusic();
        EXPECT_EQ(modDXMusic::Segment, segment) << "after CloseMusic";
        EXPECT_EQ(modDXMusic::SegmentState, state);
        EXPECT_EQ(PeakAbs(render(kBlock)), 0.0);
    }

    // No SoundFont: the start fails and nothing acts until a start succeeds.
    ResetAudio();
    zobrak::audio::testing::ResetSharedSynth();
    const std::string soundFont = zobrak::audio::SoundFontPath();
    setenv("ZOBRAK_SOUNDFONT", (folder_ / "missing.sf2").c_str(), 1);
    modDXMusic::InitMusic();
    EXPECT_FALSE(modDXMusic::MusicReady);
    EXPECT_FALSE(anyOperationActs()) << "after a failed InitMusic";

    setenv("ZOBRAK_SOUNDFONT", soundFont.c_str(), 1);
    ready();
    modDXMusic::PlayMusic();
    EXPECT_GT(PeakAbs(render(kBlock)), 0.01);
}

} // namespace

namespace {

// A SoundFont path that is no regular file (a fifo nobody writes, an endless device, a folder)
// is refused at once instead of being read for ever; the fifo is not even opened.
TEST_F(MusicTest, ASoundFontThatIsNoRegularFileIsRefusedAtOnce) {
    const fs::path fifo = folder_ / "fifo.sf2";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string soundFont = zobrak::audio::SoundFontPath();
    for (const fs::path& path : {fifo, fs::path("/dev/zero"), folder_}) {
        zobrak::audio::testing::ResetSharedSynth();
        setenv("ZOBRAK_SOUNDFONT", path.c_str(), 1);
        FifoWatch watch(fifo);
        bool loaded = true;
        EXPECT_TRUE(ReturnsWithoutWaitingOn(
            fifo, [&] { loaded = zobrak::audio::SharedSynth() != nullptr; }))
            << path << " is still being read after 20 s";
        EXPECT_FALSE(loaded) << path;
        EXPECT_FALSE(watch.opened()) << path << ": the fifo was opened to be read";
    }
    setenv("ZOBRAK_SOUNDFONT", soundFont.c_str(), 1);
}

// A music file that is a fifo nobody writes to, or that becomes one between the look at it and
// its open (another program swaps it), is refused at once: read, it would freeze the window.
// The piece loaded before stays.
TEST_F(MusicTest, AMusicFileThatIsOrBecomesAFifoIsRefusedWithoutWaiting) {
    ready();
    const auto segment = modDXMusic::Segment;
    const fs::path music = folder_ / "Music3.mid";
    const fs::path fifo = folder_ / "fifo";
    // The load and the reader's verdict behind it (Bytes waits for it), within a deadline.
    const auto load = [&] {
        EXPECT_TRUE(ReturnsWithoutWaitingOn(music, [] {
            modDXMusic::LoadMusic(3);
            (void)modDXMusic::Segment->Bytes();
        })) << "the music file is still being read after 20 s";
        EXPECT_TRUE(fs::is_fifo(music));
        EXPECT_EQ(modDXMusic::Segment->Bytes(), MakeSmf(4)) << "the old piece stays loaded";
    };
    {
        SCOPED_TRACE("a fifo");
        ASSERT_EQ(mkfifo(music.c_str(), 0600), 0);
        FifoWatch watch(music);
        load();
        EXPECT_EQ(modDXMusic::Segment, segment) << "a fifo is refused at once";
        EXPECT_FALSE(watch.opened()) << "the fifo was opened to be read";
    }
    {
        SCOPED_TRACE("swapped for a fifo");
        fs::remove(music);
        WriteFile(music, MakeSmf(6)); // another piece than the one loaded
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        SwapBeforeOpen swap(music, [&] { fs::rename(fifo, music); });
        load();
    }
}

} // namespace

namespace {

// The SoundFont loads on a thread of its own. Music calls made meanwhile act once it is there:
// a piece started during the load starts then, from its beginning, at the volume set last.
class LoadingTest : public MusicTest {
  protected:
    void SetUp() override {
        MusicTest::SetUp();
        zobrak::audio::testing::ResetSharedSynth(); // the next start loads the SoundFont afresh
        zobrak::audio::testing::HoldSynthLoad(true);
    }
    void TearDown() override {
        zobrak::audio::testing::HoldSynthLoad(false);
        zobrak::audio::testing::WaitForSynth();
        MusicTest::TearDown();
    }
    // The start-up sequence while the load is held: nothing may wait for it.
    static void startDuringTheLoad() {
        modDXMusic::InitMusic();
        ASSERT_TRUE(modDXMusic::MusicReady);
        ASSERT_FALSE(zobrak::audio::testing::SharedSynthLoaded());
        modDXMusic::LoadMusic(1);
        ASSERT_TRUE(modDXMusic::Segment);
        modDXMusic::SetMusicVolume(70);
        modDXMusic::PlayMusic();
    }
    static void finishTheLoad() {
        zobrak::audio::testing::HoldSynthLoad(false);
        ASSERT_TRUE(zobrak::audio::testing::WaitForSynth());
        ASSERT_TRUE(zobrak::audio::testing::WaitForPieces());
    }
};

TEST_F(LoadingTest, APieceStartedDuringTheLoadPlaysOnceTheSynthIsThere) {
    startDuringTheLoad();
    EXPECT_TRUE(playing()) << "a piece waiting for the synth counts as playing";
    EXPECT_EQ(PeakAbs(render(kBlock)), 0.0);
    modDXMusic::PlayMusic(); // playing: no new start
    EXPECT_TRUE(playing());
    finishTheLoad();
    EXPECT_TRUE(playing());
    const std::vector<float> got = render(kBlock);
    EXPECT_GT(PeakAbs(got), 0.01);

    // It starts from its beginning, as a start after the load does.
    modDXMusic::StopMusic();
    render(kBlock);
    modDXMusic::PlayMusic();
    EXPECT_LT(RelativeError(got, render(kBlock)), kSameStart);
}

TEST_F(LoadingTest, StopDuringTheLoadCancelsThePiece) {
    startDuringTheLoad();
    modDXMusic::StopMusic();
    EXPECT_FALSE(playing());
    finishTheLoad();
    EXPECT_FALSE(playing());
    EXPECT_EQ(PeakAbs(render(Frames(1))), 0.0);
}

TEST_F(LoadingTest, TheLastStartAndVolumeDuringTheLoadAreTheOnesHeard) {
    startDuringTheLoad();
    const auto first = modDXMusic::SegmentState;
    // The options window: another piece and a lower volume, all before the SoundFont is in.
    modDXMusic::InitMusic();
    modDXMusic::LoadMusic(2);
    modDXMusic::SetMusicVolume(50);
    modDXMusic::PlayMusic();
    ASSERT_NE(modDXMusic::SegmentState, first);
    EXPECT_FALSE(modDXMusic::Perf->IsPlaying(nullptr, first)) << "the first start was replaced";
    EXPECT_TRUE(playing());
    finishTheLoad();
    const std::vector<float> got = render(Frames(1));

    // The same piece and volume started after the load.
    modDXMusic::StopMusic();
    render(kBlock);
    modDXMusic::SetMusicVolume(50);
    modDXMusic::PlayMusic();
    const std::vector<float> expected = render(Frames(1));
    ASSERT_GT(PeakAbs(expected), 0.001);
    EXPECT_LT(RelativeError(got, expected), kSameStart);
    // Piece 1 at volume 70 sounds otherwise.
    modDXMusic::StopMusic();
    render(kBlock);
    load(1);
    modDXMusic::SetMusicVolume(70);
    modDXMusic::PlayMusic();
    EXPECT_GT(RelativeError(render(Frames(1)), expected), 0.5);
}

TEST_F(LoadingTest, AFailedLoadEndsThePieceAndLaterStartsStaySilent) {
    // An SF2 header over junk passes the quick check and fails in the load.
    std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 0, 1, 0, 0, 's', 'f', 'b', 'k'};
    junk.resize(4096, 0xA5);
    WriteFile(folder_ / "junk.sf2", junk);
    const std::string soundFont = zobrak::audio::SoundFontPath();
    setenv("ZOBRAK_SOUNDFONT", (folder_ / "junk.sf2").c_str(), 1);
    startDuringTheLoad();
    EXPECT_TRUE(playing());
    zobrak::audio::testing::HoldSynthLoad(false);
    EXPECT_FALSE(zobrak::audio::testing::WaitForSynth());
    EXPECT_FALSE(playing());
    modDXMusic::PlayMusic();
    EXPECT_FALSE(playing());
    EXPECT_EQ(PeakAbs(render(Frames(1))), 0.0);
    setenv("ZOBRAK_SOUNDFONT", soundFont.c_str(), 1);
}

} // namespace

namespace {

// Pieces are read on the reader's thread: LoadMusic and PlayMusic never wait for a read, and of
// pieces asked for one after the other, the last one is the one that plays.
class ReadingTest : public MusicTest {
  protected:
    void SetUp() override {
        MusicTest::SetUp();
        modDXMusic::InitMusic();
        ASSERT_TRUE(modDXMusic::MusicReady);
        ASSERT_TRUE(zobrak::audio::testing::WaitForSynth());
        modDXMusic::SetMusicVolume(70);
        WriteFile(folder_ / "Music3.mid", MakeSmf(100000)); // a large piece: 800 KB
        zobrak::audio::testing::HoldPieceReads(true);
    }
    void TearDown() override {
        zobrak::audio::testing::HoldPieceReads(false);
        zobrak::audio::testing::WaitForPieces();
        MusicTest::TearDown();
    }
    // LoadMusic and PlayMusic on a thread of their own, which must come back while the reader
    // is held; the thread that made the calls.
    static std::thread::id loadAndPlay(uint8_t piece) {
        std::thread::id caller;
        EXPECT_TRUE(ReturnsWithin(std::chrono::seconds(20),
                                  [&] {
                                      caller = std::this_thread::get_id();
                                      modDXMusic::LoadMusic(piece);
                                      modDXMusic::PlayMusic();
                                  }))
            << "piece " << int(piece) << ": the calls waited for the reader";
        return caller;
    }
    std::string path(int piece) const {
        return (folder_ / ("Music" + std::to_string(piece) + ".mid")).string();
    }
    static void release() {
        zobrak::audio::testing::HoldPieceReads(false);
        ASSERT_TRUE(zobrak::audio::testing::WaitForPieces());
    }
    // What a start of the loaded piece sounds like on a quiet engine.
    static std::vector<float> freshStartOfTheLoadedPiece() {
        modDXMusic::StopMusic();
        render(kBlock);
        modDXMusic::PlayMusic();
        return render(kBlock);
    }
    // The number of the reader's latest work: what it does from now on is numbered above it.
    static uint64_t lastWork() {
        const auto work = zobrak::audio::testing::PieceWorkDone();
        return work.empty() ? 0 : work.back().number;
    }
    static bool prepared(const std::string& file, uint64_t after) {
        for (const auto& w : zobrak::audio::testing::PieceWorkDone(after))
            if (w.kind == zobrak::audio::testing::PieceWork::Kind::Prepared && w.path == file)
                return true;
        return false;
    }
};

TEST_F(ReadingTest, NothingIsReadOnTheThreadThatLoadsAndStarts) {
    const uint64_t before = lastWork();
    const std::thread::id caller = loadAndPlay(1);
    ASSERT_TRUE(zobrak::audio::testing::WaitForHeldRead(path(1), std::chrono::steady_clock::now() +
                                                                     std::chrono::seconds(20)));
    EXPECT_TRUE(playing()) << "a piece being read counts as playing";
    EXPECT_EQ(PeakAbs(render(kBlock)), 0.0) << "it sounds once it is read";
    release();
    const std::vector<float> got = render(kBlock);
    EXPECT_GT(PeakAbs(got), 0.01);
    EXPECT_LT(RelativeError(got, freshStartOfTheLoadedPiece()), kSameStart)
        << "it starts from its beginning";

    const auto work = zobrak::audio::testing::PieceWorkDone(before);
    ASSERT_FALSE(work.empty());
    for (const auto& w : work) {
        EXPECT_NE(w.thread, caller) << w.path;
        EXPECT_NE(w.thread, std::this_thread::get_id()) << w.path;
    }
    EXPECT_TRUE(prepared(path(1), before));
}

TEST_F(ReadingTest, APieceAskedForWhileALargeOneIsReadIsTheOneThatPlays) {
    const uint64_t before = lastWork();
    loadAndPlay(3);
    ASSERT_TRUE(zobrak::audio::testing::WaitForHeldRead(path(3), std::chrono::steady_clock::now() +
                                                                     std::chrono::seconds(20)))
        << "the large piece is being read";
    const auto large = modDXMusic::SegmentState;
    loadAndPlay(2);
    EXPECT_FALSE(modDXMusic::Perf->IsPlaying(nullptr, large));
    EXPECT_TRUE(playing());
    release();
    const std::vector<float> got = render(Frames(0.5));
    EXPECT_GT(PeakAbs(got), 0.01);
    EXPECT_EQ(modDXMusic::Segment->Bytes(), MakeSmf(8));
    EXPECT_FALSE(prepared(path(3), before)) << "the large piece's read was dropped";
    EXPECT_TRUE(prepared(path(2), before));
    modDXMusic::StopMusic();
    render(kBlock);
    modDXMusic::PlayMusic();
    EXPECT_LT(RelativeError(got, render(Frames(0.5))), kSameStart);
}

// A piece that cannot be loaded leaves the one asked for before it loaded, also when that one was
// still being read: its read is taken up again and it plays.
TEST_F(ReadingTest, AFileThatIsNoPieceAskedForDuringAReadKeepsThePieceBefore) {
    WriteFile(folder_ / "Music4.mid", {'n', 'o', 't', ' ', 'm', 'i', 'd', 'i'});
    loadAndPlay(3);
    ASSERT_TRUE(zobrak::audio::testing::WaitForHeldRead(path(3), std::chrono::steady_clock::now() +
                                                                     std::chrono::seconds(20)));
    loadAndPlay(4);
    EXPECT_TRUE(playing());
    release();
    EXPECT_TRUE(playing());
    EXPECT_EQ(modDXMusic::Segment->Bytes(), MakeSmf(100000));
    const std::vector<float> got = render(kBlock);
    EXPECT_GT(PeakAbs(got), 0.01);
    EXPECT_LT(RelativeError(got, freshStartOfTheLoadedPiece()), kSameStart);
}

} // namespace
