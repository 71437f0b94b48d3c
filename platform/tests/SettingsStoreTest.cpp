#include "SettingsStore.h"

#include "QStringPrinter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace platform;

namespace {

const QString App = QStringLiteral("Zobrak_prj");
const QString Section = QStringLiteral("HiScores");

// Points the store at a fresh folder for each test.
class SettingsStore : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        saved_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME")
                     ? std::optional<QByteArray>(qgetenv("XDG_CONFIG_HOME"))
                     : std::nullopt;
        useConfigHome(dir_.path());
    }
    void TearDown() override {
        if (saved_)
            qputenv("XDG_CONFIG_HOME", *saved_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    static void useConfigHome(const QString& path) { qputenv("XDG_CONFIG_HOME", path.toUtf8()); }
    QString file() const { return dir_.path() + QStringLiteral("/Zobrak_prj/Zobrak_prj.ini"); }
    void writeRaw(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(file()).path());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readRaw() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A folder below a regular file: nothing can be created there, not even by root.
    QString unwritableHome() {
        const QString blocker = dir_.filePath(QStringLiteral("blocker"));
        QFile f(blocker);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return blocker + QStringLiteral("/config");
    }

    QTemporaryDir dir_;
    std::optional<QByteArray> saved_;
};

TEST_F(SettingsStore, KeepsItsFileInTheUsersConfigFolder) {
    EXPECT_EQ(settingsFile(App), file());
    ASSERT_TRUE(writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("Wulani3600")));
    EXPECT_TRUE(QFile::exists(file()));
    // Each write is on the disk when it returns.
    EXPECT_TRUE(readRaw().contains("0=Wulani3600")) << readRaw().constData();

    // A new folder in the environment is used at once.
    QTemporaryDir other;
    useConfigHome(other.path());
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
    r = readSetting(App, QStringLiteral("Other"), QStringLiteral("0"), QStringLiteral("d"));
    EXPECT_EQ(r.value, QStringLiteral("d"));
}

TEST_F(SettingsStore, ValuesComeBackExactly) {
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
    ASSERT_TRUE(writeSettings(
        App, Section,
        {{QStringLiteral("0"), QStringLiteral("a")}, {QStringLiteral("1"), QStringLiteral("b")}}));
    ASSERT_TRUE(
        writeSetting(App, QStringLiteral("Keep"), QStringLiteral("k"), QStringLiteral("v")));

    EXPECT_TRUE(deleteSection(App, Section));
    EXPECT_EQ(readSetting(App, Section, QStringLiteral("0"), QStringLiteral("gone")).value,
              QStringLiteral("gone"));
    EXPECT_EQ(readSetting(App, QStringLiteral("Keep"), QStringLiteral("k"), QString()).value,
              QStringLiteral("v"));

    const StoreResult again = deleteSection(App, Section);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.error.contains(QStringLiteral("HiScores"))) << again.error.toStdString();
    EXPECT_TRUE(again.error.contains(file())) << again.error.toStdString();

    QFile::remove(file());
    EXPECT_FALSE(deleteSection(App, Section).ok);
}

TEST_F(SettingsStore, AWriteThatCannotBeStoredFailsNamingTheFile) {
    useConfigHome(unwritableHome());
    const QString where = settingsFile(App);

    StoreResult r = writeSetting(App, Section, QStringLiteral("0"), QStringLiteral("Budi  12"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(where)) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("HiScores/0"))) << r.error.toStdString();

    r = writeSettings(App, Section, {{QStringLiteral("0"), QStringLiteral("a")}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(where));

    // Reading such a store is fine: there is nothing in it.
    r = readSetting(App, Section, QStringLiteral("0"), QStringLiteral("Wulani3600"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, QStringLiteral("Wulani3600"));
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
    struct {
        const char* name;
        QByteArray bytes;
        bool readable; // key 0 reads without a failure
        const char* value;
    } const cases[] = {
        {"binary junk", QByteArray("\x01\x02\xff\xfe\x00junk\n", 10), false, nullptr},
        {"no key=value", QByteArray("[HiScores]\n0=Wulani3600\nnot ini at all\n"), false, nullptr},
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
        writeRaw(c.bytes);
        const StoreResult r = readSetting(App, Section, QStringLiteral("0"), QStringLiteral("d"));
        EXPECT_EQ(r.ok, c.readable) << r.error.toStdString();
        if (c.readable)
            EXPECT_EQ(r.value, QString::fromUtf8(c.value));
        else
            EXPECT_TRUE(r.error.contains(file())) << r.error.toStdString();

        const StoreResult w =
            writeSettings(App, Section, {{QStringLiteral("0"), QStringLiteral("Budi  9")}});
        EXPECT_TRUE(w.ok) << w.error.toStdString();
        const StoreResult back =
            readSetting(App, Section, QStringLiteral("0"), QStringLiteral("d"));
        EXPECT_TRUE(back.ok) << back.error.toStdString();
        EXPECT_EQ(back.value, QStringLiteral("Budi  9"));
    }
}

} // namespace
