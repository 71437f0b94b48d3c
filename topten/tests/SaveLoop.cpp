// Saves board A and board B in turn for ever (until killed). Around each save it prints
// "begin <n>" and "end <n>", so that whoever kills it knows whether the kill landed inside a
// save. Every save must replace the file (a new file, not the old one written over): the old one
// is held open meanwhile, so that its inode number cannot come back. Any message box means a
// failed save: it is printed and the loop ends with 3; a file written in place ends it with 5.

#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"
#include "topten/modHiScores.h"
#include "topten/tests/Boards.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ReportAndQuit final : public platform::Dialogs {
  public:
    platform::Button messageBox(QWidget*, const QString& text, const QString& title, platform::Icon,
                                platform::Buttons, platform::Button) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        std::_Exit(3);
    }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override {
        std::_Exit(4);
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override {
        std::_Exit(4);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ReportAndQuit dialogs;
    platform::setDialogs(&dialogs);
    const auto a = boards::a();
    const auto b = boards::b();
    const QByteArray file = QFile::encodeName(platform::settingsFile(QStringLiteral("Zobrak_prj")));
    for (unsigned long n = 0;; ++n) {
        const int old = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        struct stat before {};
        if (old >= 0)
            ::fstat(old, &before);
        modHiScores::TopTen = (n % 2 == 0) ? b : a;
        std::printf("begin %lu\n", n);
        std::fflush(stdout);
        modHiScores::SaveTopTen();
        struct stat after {};
        if (::stat(file.constData(), &after) != 0 || (old >= 0 && after.st_ino == before.st_ino)) {
            std::fprintf(stderr, "save %lu did not put a new file in place\n", n);
            std::_Exit(5);
        }
        if (old >= 0)
            ::close(old);
        std::printf("end %lu\n", n);
        std::fflush(stdout);
    }
}
