// "System Info...": the two registry look-ups, starting a real program, and the message on
// every road that fails.

#include "platform/ScriptedDialogs.h"
#include "windows/frmAbout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using zobrak::frmAbout;

namespace {

// The first key's PATH value names the program itself. The second key's MSINFO value names a
// folder that must hold MSINFO32.EXE.
const char* const FirstKey = "[SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n";
const char* const SecondKey = "[SOFTWARE\\Microsoft\\Shared Tools Location]\n";

// Each test gets a fresh temporary folder for the registry file, its programs and the marker. It
// also gets a shown about window whose credits timer, unlike the other about fixture's, keeps
// running.
class SysInfo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        registry_ = dir_.filePath("registry.ini");
        marker_ = dir_.filePath("started");
        // The registry is read from this file, which may not exist yet. TearDown points the
        // variable back at the missing path that main set, so later tests see no registry.
        qputenv("ZOBRAK_REGISTRY", registry_.toLocal8Bit());
        about_ = new frmAbout();
        about_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about_));
        // Keys go to the focus widget only once the window system has made the window active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(about_, 10000)) << "not active after 10 s";
    }
    void TearDown() override {
        // The QPointer is null if the window was already deleted, and deleting null does nothing.
        delete about_.data();
        qputenv("ZOBRAK_REGISTRY", "/nonexistent/zobrak-registry.ini");
    }
    void writeRegistry(const QString& text) {
        QFile f(registry_);
        // Truncating means text from an earlier case never survives under a shorter one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // A small program that leaves a marker file behind when it runs.
    QString makeProgram(const QString& relativePath, bool executable = true) {
        const QString path = dir_.filePath(relativePath);
        // Names like lower/msinfo32.exe need their folder made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The marker path is quoted so the shell script keeps it whole; this marker is what
        // started() and the tests look for.
        f.write(QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(marker_).toUtf8());
        f.close();
        // Without the executable flag the file exists and can be read but cannot be run, which one
        // failure case needs.
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) {
            p |= QFile::ExeOwner;
        }
        f.setPermissions(p);
        return path;
    }
    bool started() {
        // The program runs on its own; give it time to write its marker.
        return QTest::qWaitFor([&] { return QFile::exists(marker_); }, 10000);
    }
    // Every failing road must end in exactly one plain OK message box owned by the about window,
    // with the window left open.
    void expectMessage(const platform::ScriptedDialogs& dialogs, const char* what) {
        ASSERT_EQ(dialogs.calls().size(), 1u) << what;
        const platform::DialogCall& c = dialogs.calls()[0];
        EXPECT_EQ(c.kind, platform::DialogKind::MessageBox) << what;
        EXPECT_EQ(c.text, "System Information Is Unavailable At This Time") << what;
        EXPECT_EQ(c.title, "Zobrak_prj") << what;
        EXPECT_EQ(c.icon, platform::Icon::None) << what;
        EXPECT_EQ(c.buttons, platform::Buttons::Ok) << what;
        EXPECT_EQ(c.owner, about_.data()) << what;
        EXPECT_TRUE(about_->isVisible()) << what << ": the window stays open";
    }

    QTemporaryDir dir_;
    QString registry_;
    QString marker_;
    QPointer<frmAbout> about_;
};

TEST_F(SysInfo, EveryRoadThatFindsNoProgramShowsTheMessage) {
    struct Case {
        const char* what;
        std::function<QString()> registry; // the file's text; null: no file
    };
    // Each lambda runs inside the loop after the old registry and marker are removed, so it
    // creates its own programs just before the registry is written.
    const Case cases[] = {
        {"no registry file", nullptr},
        {"neither key", [] { return QString("[SOFTWARE\\Other]\nPATH=sz:/bin/sh\n"); }},
        {"only the second key, folder without MSINFO32.EXE",
         [&] {
             QDir().mkpath(dir_.filePath("empty"));
             return QString(SecondKey) + "MSINFO=sz:" + dir_.filePath("empty") + "\n";
         }},
        {"only the second key, the file in another letter case",
         [&] {
             // MSINFO32.EXE must match in letter case, so a lowercase name in the folder is not
             // found.
             makeProgram("lower/msinfo32.exe");
             return QString(SecondKey) + "MSINFO=sz:" + dir_.filePath("lower") + "\n";
         }},
        {"only the second key, MSINFO32.EXE is a folder",
         [&] {
             // A folder under the right name does not count as the program.
             QDir().mkpath(dir_.filePath("dirs/MSINFO32.EXE"));
             return QString(SecondKey) + "MSINFO=sz:" + dir_.filePath("dirs") + "\n";
         }},
        {"second key of another type",
         [&] {
             makeProgram("typed/MSINFO32.EXE");
             return QString(SecondKey) + "MSINFO=dword:00000001\n";
         }},
        {"first key names a file that does not exist",
         [&] { return QString(FirstKey) + "PATH=sz:" + dir_.filePath("missing") + "\n"; }},
        {"first key names a file that is not executable",
         [&] { return QString(FirstKey) + "PATH=sz:" + makeProgram("plain.sh", false) + "\n"; }},
        {"first key names a folder",
         [&] { return QString(FirstKey) + "PATH=sz:" + dir_.path() + "\n"; }},
        {"first key is empty", [&] { return QString(FirstKey) + "PATH=sz:\n"; }},
        {"first key holds a number", [&] { return QString(FirstKey) + "PATH=dword:00000007\n"; }},
        {"first key of another type, though the second key would work",
         [&] {
             // The binary-typed first key stops the look-up even though the second key names a
             // working folder, so no fallback follows a first key of the wrong type.
             const QString folder = QFileInfo(makeProgram("tools/MSINFO32.EXE")).absolutePath();
             return QString(FirstKey) + "PATH=hex:2f,62,69,6e,2f,73,68,00\n" + SecondKey +
                    "MSINFO=sz:" + folder + "\n";
         }},
        {"first key names a program only by its name (no search of PATH)",
         [&] { return QString(FirstKey) + "PATH=sz:sh\n"; }},
        {"first key's path has a zero inside",
         [&] {
             // The text before the zero names a real program, followed by a zero and more bytes,
             // yet nothing may start.
             return QString(FirstKey) +
                    "PATH=hex(1):" + QString(makeProgram("zero.sh").toUtf8().toHex(',')) +
                    ",00,41,00\n";
         }},
        {"first key longer than 1024 bytes, no second key",
         [&] {
             // This is a real program's path padded past 1024 bytes; with no second key to fall
             // back on, the message must appear.
             return QString(FirstKey) + "PATH=sz:" + makeProgram("long.sh") + "/" +
                    QString(1100, 'x') + "\n";
         }},
    };
    for (const Case& c : cases) {
        QFile::remove(registry_);
        QFile::remove(marker_);
        // A null registry function leaves no file at all.
        if (c.registry) {
            writeRegistry(c.registry());
        }
        platform::ScriptedDialogs dialogs;
        dialogs.answerMessage(platform::Button::Ok);
        about_->StartSysInfo();
        expectMessage(dialogs, c.what);
        EXPECT_FALSE(QFile::exists(marker_)) << c.what << ": nothing was started";
    }
}

// A relative path would run whatever lies in the folder the game was started from: here that
// folder holds a program under every name the registry gives.
TEST_F(SysInfo, ARelativePathIsNeverStarted) {
    // The current folder is restored at the end of the test; until then relative names resolve
    // inside the temporary folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    // "42" is what the dword 0000002a reads as, so even the number case would find a program if
    // relative paths were run.
    for (const char* name : {"ok", "42", "sub/ok", "MSINFO32.EXE", "sub/MSINFO32.EXE"}) {
        makeProgram(name);
    }
    const struct {
        const char* what;
        QString registry;
    } cases[] = {
        {"a bare name", QString(FirstKey) + "PATH=sz:ok\n"},
        {"a name with a folder", QString(FirstKey) + "PATH=sz:sub/ok\n"},
        {"a number", QString(FirstKey) + "PATH=dword:0000002a\n"},
        {"the second key names the current folder", QString(SecondKey) + "MSINFO=sz:.\n"},
        {"the second key names a folder below it", QString(SecondKey) + "MSINFO=sz:sub\n"},
    };
    for (const auto& c : cases) {
        QFile::remove(marker_);
        writeRegistry(c.registry);
        platform::ScriptedDialogs dialogs;
        dialogs.answerMessage(platform::Button::Ok);
        about_->StartSysInfo();
        expectMessage(dialogs, c.what);
        EXPECT_FALSE(QFile::exists(marker_)) << c.what << ": nothing was started";
    }
    QDir::setCurrent(before);
}

// The started program sees none of the game's files and sockets, only its standard input,
// output and error; these are opened without close-on-exec, as a library might open them.
TEST_F(SysInfo, TheProgramInheritsOnlyStandardInputOutputAndError) {
    // These are opened without O_CLOEXEC or SOCK_CLOEXEC, so only the code that starts the program
    // can keep them out of the child.
    const int file = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(file, 0);
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    const QString report = dir_.filePath("fds");
    qputenv("ZOBRAK_FD_REPORT", QFile::encodeName(report));
    writeRegistry(QString(FirstKey) + "PATH=sz:" + ZOBRAK_FD_REPORT_PROGRAM + "\n");
    platform::ScriptedDialogs dialogs;
    about_->StartSysInfo();
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(report); }, 30000));
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "0 1 2" lists only standard input, output and error; any of the three descriptors opened
    // above would add its number.
    EXPECT_EQ(f.readAll().toStdString(), "0 1 2\n");
    // Unsetting it means no later test's program writes a report.
    qunsetenv("ZOBRAK_FD_REPORT");
    for (int fd : {file, sockets[0], sockets[1]}) {
        ::close(fd);
    }
}

TEST_F(SysInfo, TheFirstKeyNamesTheProgramToStart) {
    // Blanks and shell signs in the path are part of the file's name: no shell sees it.
    const QString program = makeProgram("sys info; touch injected");
    // The second key points nowhere, so a started program can only have come from the first key.
    writeRegistry(QString(FirstKey) + "PATH=sz:" + program + "\n" + SecondKey +
                  "MSINFO=sz:/nonexistent\n");
    platform::ScriptedDialogs dialogs;
    about_->StartSysInfo();
    EXPECT_TRUE(started());
    EXPECT_TRUE(dialogs.calls().empty());
    // The injected file is looked for both in the temporary folder and in the current folder,
    // where a shell running the name would have made it.
    EXPECT_FALSE(QFile::exists(dir_.filePath("injected")));
    EXPECT_FALSE(QFile::exists("injected"));
}

TEST_F(SysInfo, TheSecondKeyNamesTheFolderOfMsinfo32) {
    struct Case {
        const char* what;
        QString firstKey;
    };
    const Case cases[] = {
        {"no first key", ""},
        {"first key without PATH", QString(FirstKey) + "Other=sz:/bin/sh\n"},
        {"first key's PATH longer than 1024 bytes",
         QString(FirstKey) + "PATH=sz:/" + QString(1023, 'p') + "\n"},
    };
    for (const Case& c : cases) {
        QFile::remove(marker_);
        // The folder name holds a blank, which must survive as part of the path.
        const QString folder = QFileInfo(makeProgram("Tools Here/MSINFO32.EXE")).absolutePath();
        writeRegistry(c.firstKey + SecondKey + "MSINFO=sz:" + folder + "\n");
        platform::ScriptedDialogs dialogs;
        about_->StartSysInfo();
        EXPECT_TRUE(started()) << c.what;
        EXPECT_TRUE(dialogs.calls().empty()) << c.what;
    }
}

TEST_F(SysInfo, TheButtonStartsItAgainOnEveryPressAndTheCreditsScrollUnderTheMessage) {
    writeRegistry(QString(FirstKey) + "PATH=sz:" + makeProgram("run.sh") + "\n");
    QPushButton* button = about_->cmdSysInfo;
    // The first press clicks the button and the second uses Alt+S, the shortcut from its label;
    // each must start the program anew.
    for (int press = 1; press <= 2; ++press) {
        QFile::remove(marker_);
        platform::ScriptedDialogs dialogs;
        if (press == 1) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QTest::keyClick(about_->windowHandle(), Qt::Key_S, Qt::AltModifier);
        }
        EXPECT_TRUE(started()) << "press " << press;
        EXPECT_TRUE(dialogs.calls().empty());
    }

    // Without the registry file the next press must fail, which brings up the message.
    QFile::remove(registry_);
    platform::ScriptedDialogs dialogs;
    int topWhileUp = 0;
    const int topBefore = about_->castTop();
    // The answer runs while the message is up. The credits' top must change then, showing that the
    // timer keeps scrolling behind the message.
    dialogs.answerMessage(platform::Button::Ok, [&](const platform::DialogCall&) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return about_->castTop() != topBefore; }, 10000))
            << "the credits did not move while the message was up";
        topWhileUp = about_->castTop();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    expectMessage(dialogs, "after the file went away");
    EXPECT_NE(topWhileUp, topBefore);
}

} // namespace
