// Saves board A and board B in turn for ever (until killed), printing one line after each
// save. Any message box means a failed save: it is printed and the loop ends.

#include "Boards.h"
#include "Dialogs.h"
#include "modHiScores.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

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
    for (unsigned long n = 0;; ++n) {
        modHiScores::TopTen = (n % 2 == 0) ? b : a;
        modHiScores::SaveTopTen();
        std::printf("%lu\n", n);
        std::fflush(stdout);
    }
}
