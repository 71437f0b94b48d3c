/*
 * Exercises the INI settings store: readSetting, readSection, writeSetting, writeSettings,
 * deleteSection and settingsFile. The fixture gives each test a fresh temporary config home, and
 * writeRaw and readRaw touch the file's bytes directly, bypassing the store. Tests plant damaged
 * content, fifos, device links, symlink chains and read-only folders to check what reads return,
 * what writes replace or keep, and the wording of each error. Results are also checked against
 * QSettings in both directions. withoutFilePowers runs a write in a forked child without the
 * capabilities that let root ignore file permissions.
 */
#include "platform/SettingsStore.h"

#include "core/tests/FifoWatch.h"
#include "platform/tests/ConfigHome.h"
#include "platform/tests/OneSetting.h"
#include "platform/tests/QStringPrinter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// The app name is both the folder and the file's base name: file() is
// <home>/Zobrak_prj/Zobrak_prj.ini.
const QString App = QStringLiteral("Zobrak_prj");
const QString Section = QStringLiteral("HiScores");

// Points the store at a fresh folder for each test.
class SettingsStore : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test stops here if no temporary folder could be made, before the store is pointed
        // anywhere.
        ASSERT_TRUE(dir_.isValid());
        useConfigHome(dir_.path());
    }
    // Can be called again mid-test; the store's next call must use the new home, as the first test
    // checks.
    void useConfigHome(const QString& path) { configHome_.pointAt(path); }
    QString file() const { return dir_.path() + QStringLiteral("/Zobrak_prj/Zobrak_prj.ini"); }
    // Creates the folder if needed and replaces the whole file with exactly these bytes, so
    // damaged content can be planted.
    void writeRaw(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(file()).path());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Returns empty when the file cannot be opened, so a missing file and an empty one compare
    // alike.
    QByteArray readRaw() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A folder below a regular file: nothing can be created there, not even by root.
    QString unwritableHome() {
        const QString blocker = dir_.filePath(QStringLiteral("blocker"));
        QFile f(blocker);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The returned path is not created; its parent component is the regular file just made, so
        // creating any folder below it fails.
        return blocker + QStringLiteral("/config");
    }

    QTemporaryDir dir_;
    ScopedConfigHome configHome_;
};

TEST_F(SettingsStore, KeepsItsFileInTheUsersConfigFolder) {
    // The store's own idea of its path must equal the fixture's.
    EXPECT_EQ(settingsFile(App), file());
    ASSERT_TRUE(writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("Wulani3600")));
    EXPECT_TRUE(QFile::exists(file()));
    // Each write is on the disk when it returns.
    EXPECT_TRUE(readRaw().contains("0=Wulani3600")) << readRaw().constData();

    // A new folder in the environment is used at once.
    QTemporaryDir other;
    useConfigHome(other.path());
    // The new home is empty, so the default comes back and nothing of the earlier folder is
    // remembered.
    EXPECT_EQ(readSetting(App, Section, QStringLiteral("0"), QStringLiteral("none")).value,
              QStringLiteral("none"));
    ASSERT_TRUE(writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("Budi  12")));
    EXPECT_TRUE(QFile::exists(other.path() + QStringLiteral("/Zobrak_prj/Zobrak_prj.ini")));
}

TEST_F(SettingsStore, AMissingKeyOrFileReadsAsTheDefault) {
    StoreResult r = readSetting(App, Section, QStringLiteral("3"), QStringLiteral("Wulani3600"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, QStringLiteral("Wulani3600"));
    EXPECT_FALSE(QFile::exists(file())); // reading creates nothing

    ASSERT_TRUE(writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("x")));
    r = readSetting(App, Section, QStringLiteral("3"), QStringLiteral("Wulani3600"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, QStringLiteral("Wulani3600"));
    // A section that is missing also reads as the default.
    r = readSetting(App, QStringLiteral("Other"), QStringLiteral("0"), QStringLiteral("d"));
    EXPECT_EQ(r.value, QStringLiteral("d"));
}

TEST_F(SettingsStore, ValuesComeBackExactly) {
    // Leading and trailing spaces, INI separators and comment characters, quotes, backslashes, a
    // section header, non-ASCII, control characters, a QSettings-style @ prefix and an empty
    // string must each come back unchanged.
    const QString values[] = {
        QStringLiteral("      3600"),
        QStringLiteral("ab    12"),
        QStringLiteral(" lead, trail "),
        QStringLiteral("a=b;c#d"),
        QStringLiteral("\"quoted\" 'single' & more"),
        QStringLiteral("back\\slash /slash"),
        QStringLiteral("[HiScores]"),
        QStringLiteral("Zoë Ünï 😀 日本"),
        QStringLiteral("two\nlines\ttab"),
        QStringLiteral("@ByteArray(not really)"),
        QString(),
    };
    int k = 0;
    for (const QString& v : values) {
        // Keys are "0" up to "10" in list order; k is reset below so each read pairs with the
        // value written under the same key.
        const QString key = QString::number(k++);
        ASSERT_TRUE(writeSetting(App, Section, key, v)) << v.toStdString();
    }
    k = 0;
    for (const QString& v : values) {
        const StoreResult r = readSetting(App, Section, QString::number(k++), QStringLiteral("d"));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.value, v) << v.toStdString();
    }
}

TEST_F(SettingsStore, DeletesASectionAndRefusesOneThatIsNotThere) {
    // writeSettings stores several keys in one call.
    ASSERT_TRUE(writeSettings(
        App, Section,
        {{QStringLiteral("0"), QStringLiteral("a")}, {QStringLiteral("1"), QStringLiteral("b")}}));
    ASSERT_TRUE(
        writeSetting(App, QStringLiteral("Keep"), QStringLiteral("k"), QStringLiteral("v")));

    // Only the named section goes; the section Keep must survive.
    EXPECT_TRUE(deleteSection(App, Section));
    EXPECT_EQ(readSetting(App, Section, QStringLiteral("0"), QStringLiteral("gone")).value,
              QStringLiteral("gone"));
    EXPECT_EQ(readSetting(App, QStringLiteral("Keep"), QStringLiteral("k"), QString()).value,
              QStringLiteral("v"));

    // Deleting it again fails, and the error names both the section and the file.
    const StoreResult again = deleteSection(App, Section);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.error.contains(QStringLiteral("HiScores"))) << again.error.toStdString();
    EXPECT_TRUE(again.error.contains(file())) << again.error.toStdString();

    QFile::remove(file());
    // A missing file also makes the delete fail.
    EXPECT_FALSE(deleteSection(App, Section).ok);
}

TEST_F(SettingsStore, AWriteThatCannotBeStoredFailsNamingTheFile) {
    useConfigHome(unwritableHome());
    // settingsFile still gives a path here, although the store's folder cannot be created.
    const QString where = settingsFile(App);

    StoreResult r = writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("Budi  12"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(where)) << r.error.toStdString();
    // The failing key is named as section/key.
    EXPECT_TRUE(r.error.contains(QStringLiteral("HiScores/0"))) << r.error.toStdString();

    r = writeSettings(App, Section, {{QStringLiteral("0"), QStringLiteral("a")}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(where));

    // Reading such a store is fine: there is nothing in it.
    r = readSetting(App, Section, QStringLiteral("0"), QStringLiteral("Wulani3600"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, QStringLiteral("Wulani3600"));
    // Nothing is there to delete, so the delete fails.
    EXPECT_FALSE(deleteSection(App, Section).ok);
}

TEST_F(SettingsStore, AFileInTheWayOfTheStoreFailsTheWrite) {
    // The file's own place is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(file()));
    const StoreResult r = writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("a"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(file())) << r.error.toStdString();
}

TEST_F(SettingsStore, ADamagedFileIsReportedAndTheNextWriteReplacesIt) {
    // Each case gives the planted bytes, whether key 0 reads without a failure, and the value
    // expected when it does; a failing read must name the file.
    struct {
        const char* name;
        QByteArray bytes;
        bool readable; // key 0 reads without a failure
        const char* value;
    } const cases[] = {
        {"binary junk", QByteArray("\x01\x02\xff\xfe\x00junk\n", 10), false, nullptr},
        {"a line that is no key=value", QByteArray("[HiScores]\n0=Wulani3600\nnot ini at all\n"),
         true, "Wulani3600"},
        {"a non-text value", QByteArray("[HiScores]\n0=@Rect(1 2 3 4)\n"), false, nullptr},
        {"text that is not UTF-8",
         QByteArray("[HiScores]\n0=Wulani\xff\xfe"
                    "12\n"),
         false, nullptr},
        {"bytes that are not UTF-8", QByteArray("[HiScores]\n0=@ByteArray(Wulani12\\xff)\n"), false,
         nullptr},
        {"bytes that are UTF-8", QByteArray("[HiScores]\n0=@ByteArray(Wulani77)\n"), true,
         "Wulani77"},
        {"an unquoted comma", QByteArray("[HiScores]\n0=ab,cdef12\n"), true, "ab,cdef12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // writeRaw truncates, so each case starts from its own bytes alone.
        writeRaw(c.bytes);
        const StoreResult r = readSetting(App, Section, QStringLiteral("0"), QStringLiteral("d"));
        EXPECT_EQ(r.ok, c.readable) << r.error.toStdString();
        if (c.readable)
            EXPECT_EQ(r.value, QString::fromUtf8(c.value));
        else
            EXPECT_TRUE(r.error.contains(file())) << r.error.toStdString();

        // Whatever the damage, a write must succeed and its value must read back.
        const StoreResult w =
            writeSettings(App, Section, {{QStringLiteral("0"), QStringLiteral("Budi  9")}});
        EXPECT_TRUE(w.ok) << w.error.toStdString();
        const StoreResult back =
            readSetting(App, Section, QStringLiteral("0"), QStringLiteral("d"));
        EXPECT_TRUE(back.ok) << back.error.toStdString();
        EXPECT_EQ(back.value, QStringLiteral("Budi  9"));
    }
}

TEST_F(SettingsStore, ALineThatDoesNotReadCostsOnlyItself) {
    // Latin-1 in row 0, a NUL in row 2.
    writeRaw(QByteArray("[HiScores]\n0=Ren\xe9"
                        "e 12\n1=Budi  5\n2=Ab") +
             QByteArray(1, '\0') + QByteArray("cd  7\n3=Tika  9\nstray line\n[Other]\nk=v\n"));
    // The section as a whole reads ok, though two of its entries fail; each key carries its own
    // result.
    const SectionResult r = readSection(App, Section);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Four keys: the stray line and the [Other] section add none.
    ASSERT_EQ(r.values.size(), 4);
    EXPECT_FALSE(r.values[QStringLiteral("0")].ok);
    EXPECT_TRUE(r.values[QStringLiteral("0")].error.contains(QStringLiteral("HiScores/0")))
        << r.values[QStringLiteral("0")].error.toStdString();
    EXPECT_TRUE(r.values[QStringLiteral("0")].error.contains(file()));
    EXPECT_EQ(r.values[QStringLiteral("1")].text, QStringLiteral("Budi  5"));
    EXPECT_FALSE(r.values[QStringLiteral("2")].ok);
    EXPECT_EQ(r.values[QStringLiteral("3")].text, QStringLiteral("Tika  9"));

    // A write keeps what read and drops what did not.
    ASSERT_TRUE(writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("René 12")));
    // Row 0 now holds the newly written value in UTF-8, row 2 is gone, row 3 and [Other] are kept,
    // with a blank line before [Other].
    EXPECT_EQ(readRaw(),
              QByteArray("[HiScores]\n0=Ren\xc3\xa9 12\n1=Budi  5\n3=Tika  9\n\n[Other]\nk=v\n"));
}

// The file stays one that QSettings itself reads (and writes) the same way.
TEST_F(SettingsStore, QSettingsReadsWhatIsStoredAndTheOtherWayRound) {
    // Literals are split after "\x01", "\x1f" and "\0" because an escape would otherwise swallow
    // the next character: "\x1fA" is one hex escape, not \x1f followed by A. The last value has
    // length 4: a, NUL, 5, b.
    const QString values[] = {
        QStringLiteral("Wulani3600"),
        QStringLiteral("  lead"),
        QStringLiteral("trail  "),
        QStringLiteral("a,b,c"),
        QStringLiteral("k=v;#x"),
        QStringLiteral("\"q\" \\ /"),
        QStringLiteral("@Rect(1 2)"),
        QStringLiteral("@@x"),
        QStringLiteral("t\tn\nr\r\x01"
                       "5"),
        QStringLiteral("Zoë 😀 日本"),
        QString(),
        QStringLiteral("\x1f"
                       "A"),
        QString::fromUtf16(u"a\0"
                           "5b",
                           4),
    };
    for (int k = 0; k < int(std::size(values)); ++k)
        ASSERT_TRUE(writeSetting(App, Section, QString::number(k), values[k]));
    {
        // Scoped so this QSettings is gone before the file is removed; its status must show it
        // parsed the store's file without error.
        QSettings q(file(), QSettings::IniFormat);
        for (int k = 0; k < int(std::size(values)); ++k)
            EXPECT_EQ(q.value(Section + QStringLiteral("/%1").arg(k)).toString(), values[k]) << k;
        EXPECT_EQ(q.status(), QSettings::NoError);
    }

    // Written by QSettings, with other sections and kinds of values: read the same, and kept.
    QFile::remove(file());
    {
        // QSettings writes its values out when it is destroyed at the end of this block, before
        // the store reads the file.
        QSettings q(file(), QSettings::IniFormat);
        for (int k = 0; k < int(std::size(values)); ++k)
            q.setValue(Section + QStringLiteral("/%1").arg(k), values[k]);
        // Other sections with a list, a number, a rectangle and a top-level key, none of them
        // plain text.
        q.setValue(QStringLiteral("Other/list"),
                   QStringList{QStringLiteral("x"), QStringLiteral("y")});
        q.setValue(QStringLiteral("Other/number"), 42);
        q.setValue(QStringLiteral("Other/rect"), QRect(1, 2, 3, 4));
        q.setValue(QStringLiteral("root"), QStringLiteral("top"));
    }
    for (int k = 0; k < int(std::size(values)); ++k) {
        const StoreResult r = readSetting(App, Section, QString::number(k), QStringLiteral("d"));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.value, values[k]) << k;
    }
    // A store write must leave everything else that QSettings put in the file readable as it was.
    ASSERT_TRUE(writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("Budi  1")));
    QSettings q(file(), QSettings::IniFormat);
    EXPECT_EQ(q.value(QStringLiteral("HiScores/0")).toString(), QStringLiteral("Budi  1"));
    EXPECT_EQ(q.value(QStringLiteral("HiScores/3")).toString(), values[3]);
    EXPECT_EQ(q.value(QStringLiteral("Other/list")).toStringList(),
              (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(q.value(QStringLiteral("Other/number")).toInt(), 42);
    EXPECT_EQ(q.value(QStringLiteral("Other/rect")).toRect(), QRect(1, 2, 3, 4));
    EXPECT_EQ(q.value(QStringLiteral("root")).toString(), QStringLiteral("top"));
}

TEST_F(SettingsStore, AFileThatIsNoINIFileIsKeptBesideBeforeAWriteReplacesIt) {
    const QByteArray junk[] = {QByteArray("\x7f"
                                          "ELF\x02\x01\x01\x00\x00\x00 binary \xff\xfe",
                                          20),
                               QByteArray("\xff\xfe\x00=\x01\n\x80\x81\x82\n", 10)};
    // The first damaged file is kept as .damaged; since that name is then taken, the second goes
    // to .damaged.1.
    const QString kept[] = {file() + QStringLiteral(".damaged"),
                            file() + QStringLiteral(".damaged.1")};
    for (int n = 0; n < 2; ++n) {
        writeRaw(junk[n]);
        // The read fails, and its error says where the damaged file was kept.
        const StoreResult r = readSetting(App, Section, QStringLiteral("0"), QStringLiteral("d"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(kept[n])) << r.error.toStdString();
        EXPECT_FALSE(deleteSection(App, Section).ok) << "a damaged file is not cleared";
        ASSERT_TRUE(writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("Budi  9")));
        // Only the new value: nothing of the junk is carried over.
        EXPECT_EQ(readRaw(), QByteArray("[HiScores]\n0=Budi  9\n"));
    }
    // Both kept copies hold the planted bytes unchanged.
    for (int n = 0; n < 2; ++n) {
        QFile f(kept[n]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << kept[n].toStdString();
        EXPECT_EQ(f.readAll(), junk[n]);
    }
}

TEST_F(SettingsStore, APathThatIsNotARegularFileIsRefusedAtOnce) {
    QDir().mkpath(QFileInfo(file()).path());
    // Two paths that are not regular files: a fifo, and a link to a device.
    struct {
        const char* what;
        std::function<bool()> make;
        bool fifo;
    } const cases[] = {
        {"a fifo", [&] { return ::mkfifo(QFile::encodeName(file()).constData(), 0600) == 0; },
         true},
        {"a link to /dev/zero", [&] { return QFile::link(QStringLiteral("/dev/zero"), file()); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left at the path.
        QFile::remove(file());
        ASSERT_TRUE(c.make());
        // Built only for the fifo; opened() is checked to tell whether the read opened the fifo.
        std::optional<FifoWatch> watch;
        if (c.fifo)
            watch.emplace(QFile::encodeName(file()).toStdString());
        const StoreResult r = readSetting(App, Section, QStringLiteral("0"), QStringLiteral("d"));
        EXPECT_FALSE(watch && watch->opened()) << "the fifo was opened to be read";
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(file())) << r.error.toStdString();
        // Writing is refused too, and the path is left as it was.
        EXPECT_FALSE(writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("a")).ok);
        EXPECT_FALSE(QFileInfo(file()).isFile()) << "the path is not replaced";
    }
    // No lock is made beside the device the link names, where a lock for a linked file would
    // otherwise go.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/zero.flock"))) << "made beside a device";
}

// Players who keep their settings elsewhere link the file. Every write must reach the file the
// link names, and the link must stay.
TEST_F(SettingsStore, ALinkedFileStaysALinkAndEveryWriteReachesTheFileItNames) {
    const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere"));
    const QString target = elsewhere + QStringLiteral("/kept.ini");
    // The folder that must end up holding the link alone.
    const QString settingsFolder = QFileInfo(file()).path();
    struct Case {
        const char* what;
        std::function<void()> link;
    } const cases[] = {
        {"an absolute link", [&] { ASSERT_TRUE(QFile::link(target, file())); }},
        {"a relative link",
         [&] {
             // Relative to the settings folder, ../elsewhere/kept.ini resolves to
             // <home>/elsewhere/kept.ini, which is target.
             ASSERT_EQ(::symlink("../elsewhere/kept.ini", QFile::encodeName(file()).constData()),
                       0);
         }},
        {"a link to a link",
         [&] {
             const QString middle = elsewhere + QStringLiteral("/middle.ini");
             // The middle link names kept.ini relative to its own folder, so it resolves to
             // target.
             ASSERT_TRUE(QFile::link(QStringLiteral("kept.ini"), middle));
             ASSERT_TRUE(QFile::link(middle, file()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh folders for each kind of link.
        QDir(settingsFolder).removeRecursively();
        QDir(elsewhere).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(settingsFolder));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        c.link();
        // First with the link pointing at nothing, then at a hand-written file whose other section
        // must survive the writes.
        for (const bool fileThere : {false, true}) {
            if (fileThere) {
                QFile f(target);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("; by hand\n[Other]\nk=v\n");
            } else {
                QFile::remove(target);
            }
            // Two writes, so that the second one also goes through a link that a first write has
            // already used.
            for (const char* value : {"Budi  12", "Tika  7"}) {
                ASSERT_TRUE(
                    writeSetting(App, Section, QStringLiteral("0"), QString::fromLatin1(value)));
                EXPECT_TRUE(QFileInfo(file()).isSymLink()) << "the link was replaced";
                EXPECT_EQ(readSetting(App, Section, QStringLiteral("0"), QString()).value,
                          QString::fromLatin1(value));
                QFile kept(target);
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                const QByteArray bytes = kept.readAll();
                EXPECT_TRUE(bytes.contains("0=" + QByteArray(value))) << bytes.constData();
                // k=v is present only when the hand-written file was there.
                EXPECT_EQ(bytes.contains("k=v"), fileThere) << bytes.constData();
            }
            // The lock lies beside the file, where writers through its own name find it; the
            // link's folder holds the link alone.
            EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral(".flock")));
            // No temporary file is left behind beside the target.
            EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".new")));
            EXPECT_EQ(QDir(settingsFolder)
                          .entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                     QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("Zobrak_prj.ini")});
        }
    }

    // A damaged file is kept beside the file itself, and the box says where.
    QFile junk(target);
    // Puts damaged bytes into the file the links name.
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray("\xff\xfe\x00\x01", 4));
    junk.close();
    const StoreResult damaged = readSetting(App, Section, QStringLiteral("0"), QString());
    EXPECT_TRUE(damaged.error.contains(target + QStringLiteral(".damaged")))
        << damaged.error.toStdString();
    ASSERT_TRUE(writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("Budi  3")));
    // Replacing the damaged file keeps the link a link.
    EXPECT_TRUE(QFileInfo(file()).isSymLink());
    QFile kept(target + QStringLiteral(".damaged"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("\xff\xfe\x00\x01", 4));
}

// Root may write anywhere: `body` runs in a child process without the powers that let it, and
// its text comes back.
QString withoutFilePowers(const std::function<QString()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return QStringLiteral("<no pipe>");
    // The child inherits the pipe; only the text of body comes back through it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // capget fills two 32-bit words per set; capability cap sits in word cap/32, bit cap%32.
        // Only the effective set is cleared, and pid 0 stands for the calling process.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        // Exit codes 2, 3 and 4 tell which step failed; the parent treats any non-zero status as
        // failure.
        if (::syscall(SYS_capget, &header, data) != 0)
            ::_exit(2);
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            data[cap / 32].effective &= ~(1u << (cap % 32));
        if (::syscall(SYS_capset, &header, data) != 0)
            ::_exit(3);
        // body runs in the child, so only its returned text reaches the test, while its file
        // changes land on the shared disk.
        const QByteArray text = body().toUtf8();
        const bool written =
            ::write(pipeEnds[1], text.constData(), size_t(text.size())) == ssize_t(text.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(pipeEnds[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A failed child turns into a placeholder text, which then fails the comparison with the
    // expected message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<the child failed: %1>").arg(status);
    return QString::fromUtf8(text);
}

// A write that fails says what stood in its way, not how a read or a lock failed on the way.
TEST_F(SettingsStore, AFailedWriteSaysWhatStoodInItsWay) {
    const QString folder = QFileInfo(file()).path();
    const QByteArray native = QFile::encodeName(folder);
    // Each case gives the setup and the reason the message must end with.
    struct Case {
        const char* what;
        std::function<void()> make;
        QString says;
    } const cases[] = {
        {"a read-only folder, nothing in it yet", [] {},
         QStringLiteral("its folder %1 cannot be written (Permission denied)").arg(folder)},
        {"a read-only folder with the file and its lock",
         [&] {
             writeRaw("[HiScores]\n0=Budi  1\n");
             QFile lock(file() + QStringLiteral(".flock"));
             ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
         },
         QStringLiteral("its folder %1 cannot be written (Permission denied)").arg(folder)},
        {"a file that cannot be read",
         [&] {
             writeRaw("[HiScores]\n0=Budi  1\n");
             // Owner write only: reading is refused to a process without file powers, which is why
             // the write runs in withoutFilePowers.
             ASSERT_TRUE(QFile::setPermissions(file(), QFileDevice::WriteOwner));
         },
         QStringLiteral("it cannot be read (Permission denied)")},
        {"a fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0); },
         QStringLiteral("it is not a regular file")},
        {"links that go round in a circle",
         [&] {
             // Two links that name each other, so resolving either one loops.
             ASSERT_TRUE(QFile::link(file() + QStringLiteral(".other"), file()));
             ASSERT_TRUE(QFile::link(file(), file() + QStringLiteral(".other")));
         },
         QStringLiteral("it cannot be read (Too many levels of symbolic links)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        c.make();
        // The read-only cases are picked by their description, and chmod runs after make so that
        // make can still create files.
        const bool readOnly = QByteArray(c.what).startsWith("a read-only");
        if (readOnly) {
            ASSERT_EQ(::chmod(native.constData(), 0555), 0);
        }
        const QString error = withoutFilePowers([] {
            return writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("Tika  2")).error;
        });
        ::chmod(native.constData(), 0755);
        // The whole message is compared: the key, the file and the reason.
        EXPECT_EQ(error, QStringLiteral("Cannot store \"HiScores/0\" in the settings file %1: %2.")
                             .arg(file(), c.says));
    }
}

} // namespace
