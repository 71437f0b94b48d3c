// A map file chosen through the main window: what its error box shows.

#include "core/tests/FifoWatch.h"
#include "game/tests/form1_support.h"
#include "platform/QtDialogs.h"
#include "platform/tests/RealBoxAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The real message box, with the open-file dialog answered by the test.
class RealBoxes final : public platform::Dialogs {
  public:
    explicit RealBoxes(QString chosen) : chosen_(std::move(chosen)) {}
    platform::Button messageBox(QWidget* owner, const QString& text, const QString& title,
                                platform::Icon icon, platform::Buttons buttons,
                                platform::Button defaultButton) override {
        return real_.messageBox(owner, text, title, icon, buttons, defaultButton);
    }
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& defaultAnswer) override {
        return real_.inputBox(owner, prompt, title, defaultAnswer);
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override {
        return chosen_;
    }

  private:
    platform::QtDialogs real_;
    QString chosen_;
};

class Form1MapPath : public form1test::Form1Test {};

// A folder name that holds markup reaches the map-file error box as it stands; read as rich
// text, its <img> would name a fifo and the box would wait for ever on it.
TEST_F(Form1MapPath, MarkupInAFolderNameIsShownAsText) {
    auto& f = Open();
    const QString fifo = FolderPath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = FolderPath("<font size=7><img src=") + fifo + "></font>";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/missing.map";

    FifoWatch watch(QFile::encodeName(fifo).toStdString());
    RealBoxes boxes(path);
    platform::setDialogs(&boxes);
    const ShownBox box =
        AnswerRealBox([&] { f.Combo1->setCurrentIndex(zobrak::Form1::OtherMapIndex); });
    platform::setDialogs(dialogs.get());

    ASSERT_TRUE(box.answered);
    EXPECT_EQ(
        box.text,
        QStringLiteral("The map file \"%1\" cannot be read: No such file or directory.").arg(path));
    EXPECT_FALSE(watch.opened()) << "the box opened the file an <img> names";
    EXPECT_EQ(f.Combo1->currentIndex(), 0);
}

} // namespace
