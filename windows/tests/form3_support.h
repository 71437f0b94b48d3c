#pragma once
// What the options-window tests share: a stand-in main window with its two properties, six
// small MIDI pieces in a music folder of their own, a private settings folder, scripted
// dialogs, and the window itself with a record of the handlers it ran.

#include "audio/modDXMusic.h"
#include "audio/modDXMusicState.h"
#include "audio/tests/MusicPieces.h"
#include "platform/GameSettings.h"
#include "platform/ScriptedDialogs.h"
#include "platform/tests/ConfigHome.h"
#include "windows/Form3.h"
#include "windows/MainWindowLink.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace form3test {

// The main window's two properties, and every write of them.
class FakeMain : public zobrak::MainWindowLink {
  public:
    int16_t hot = 0;
    int16_t pilih = 0;
    std::vector<int16_t> hotWrites;
    std::vector<int16_t> pilihWrites;

    int16_t Hot() const override { return hot; }
    void setHot(int16_t v) override {
        hot = v;
        hotWrites.push_back(v);
    }
    int16_t PilihMusik() const override { return pilih; }
    void setPilihMusik(int16_t v) override {
        pilih = v;
        pilihWrites.push_back(v);
    }
};

using musictest::LoadedPiece;
using musictest::MidiPiece;

inline bool musicPlaying() {
    return modDXMusic::MusicReady && modDXMusic::Perf && modDXMusic::Segment &&
           modDXMusic::Perf->IsPlaying(modDXMusic::Segment, modDXMusic::SegmentState);
}

// What a test looks at to tell whether the music changed: the engine objects and the volume.
struct MusicSnapshot {
    const void* perf = nullptr;
    const void* segment = nullptr;
    const void* state = nullptr;
    bool playing = false;
    int32_t masterVolume = 0;
    int piece = -1;

    static MusicSnapshot take() {
        MusicSnapshot s;
        s.perf = modDXMusic::Perf.get();
        s.segment = modDXMusic::Segment.get();
        s.state = modDXMusic::SegmentState.get();
        s.playing = musicPlaying();
        s.masterVolume = modDXMusic::Perf ? modDXMusic::Perf->GetMasterVolume() : 0;
        s.piece = LoadedPiece();
        return s;
    }
    bool operator==(const MusicSnapshot&) const = default;
};

inline void PrintTo(const MusicSnapshot& s, std::ostream* os) {
    *os << "{perf " << s.perf << ", segment " << s.segment << ", state " << s.state << ", playing "
        << s.playing << ", volume " << s.masterVolume << ", piece " << s.piece << "}";
}

// The program-wide settings that the window reads and writes.
struct Settings {
    int16_t soundOn;
    bool musicOn;
    int16_t volume;
    int16_t hot;
    int16_t pilih;
    bool operator==(const Settings&) const = default;
};

inline void PrintTo(const Settings& s, std::ostream* os) {
    *os << "{SoundOn " << s.soundOn << ", MusicOn " << s.musicOn << ", Volume " << s.volume
        << ", Hot " << s.hot << ", PilihMusik " << s.pilih << "}";
}

class Form3Test : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        musicDir_ = new QTemporaryDir;
        for (int k = 0; k < 6; ++k) {
            QFile f(musicDir_->filePath(QStringLiteral("Music%1.mid").arg(k)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(MidiPiece(k));
        }
    }
    static void TearDownTestSuite() {
        delete musicDir_;
        musicDir_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(config_.isValid());
        configHome_.pointAt(config_.path());

        modDXMusic::CloseMusic();
        modDXMusic::Segment.reset();
        modDXMusic::SegmentState.reset();
        modDXMusic::Settings = {};
        modDXMusic::MusicFolder = (musicDir_->path() + QLatin1Char('/')).toStdString();
        for (int k = 0; k < 6; ++k)
            modDXMusic::MusicFiles[k] = "Music" + std::to_string(k) + ".mid";

        owner_ = std::make_unique<QWidget>();
        owner_->setWindowTitle(QStringLiteral("Zobrak"));
        owner_->setFixedSize(566, 504);
        owner_->move(200, 150);
        owner_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner_.get()));
    }

    void TearDown() override {
        delete form_.data();
        owner_.reset();
        modDXMusic::CloseMusic();
    }

    // The state that start-up leaves when it finds music: sound and music on, volume 70,
    // piece 1 loaded and playing.
    void startUpWithMusic() {
        modDXMusic::MusicOn = true;
        modDXMusic::SoundOn = -1;
        modDXMusic::Volume = 70;
        modDXMusic::InitMusic();
        modDXMusic::LoadMusic(1);
        main_.pilih = 1;
        modDXMusic::SetMusicVolume(modDXMusic::Volume);
        modDXMusic::PlayMusic();
        ASSERT_TRUE(musicPlaying()) << "the music engine did not start (SoundFont?)";
        ASSERT_EQ(LoadedPiece(), 1);
    }

    // The state that start-up leaves when it finds no music.
    void startUpWithoutMusic() {
        modDXMusic::MusicOn = false;
        modDXMusic::SoundOn = 0;
        modDXMusic::Volume = 0;
        main_.pilih = 0;
    }

    Settings settings() const {
        return {modDXMusic::SoundOn, modDXMusic::MusicOn, modDXMusic::Volume, main_.hot,
                main_.pilih};
    }

    // A fresh window, recording its handlers, filled as the Option button fills it and
    // shown (modeless to the test, which drives it directly).
    zobrak::Form3* open(bool fill = true) {
        form_ = new zobrak::Form3(main_, owner_.get());
        QObject::connect(form_, &zobrak::Form3::handlerStarted,
                         [this](const QString& name) { trace_ << name; });
        if (fill)
            zobrak::FillOptions(*form_, main_);
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.data()));
        return form_;
    }

    // Presses OK with the mouse, as the player does.
    void pressOk() {
        ASSERT_TRUE(form_);
        QTest::mouseClick(form_->Command2, Qt::LeftButton);
    }

    void writeAccess(const QString& key, const QByteArray& rawValue) {
        QDir().mkpath(config_.path() + QStringLiteral("/Zobrak_prj"));
        QFile f(zobrak::GameSettingsPath());
        QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.close();
        if (!text.contains("[Access]"))
            text.append("[Access]\n");
        text.append(key.toUtf8() + '=' + rawValue + '\n');
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    static inline QTemporaryDir* musicDir_ = nullptr;
    QTemporaryDir config_;
    ScopedConfigHome configHome_;
    std::unique_ptr<QWidget> owner_;
    FakeMain main_;
    platform::ScriptedDialogs dialogs_;
    QPointer<zobrak::Form3> form_;
    QStringList trace_;
};

} // namespace form3test
