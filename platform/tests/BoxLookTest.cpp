// The real boxes as the player sees them: each carries the program's icon, whoever asks for it,
// and each is wide enough for the window manager to show its whole title.

#include "platform/Design.h"
#include "platform/Dialogs.h"
#include "platform/tests/ScreenTruth.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QInputDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

enum class Owner { None, WithoutIcon, WithItsOwnIcon };

struct BoxCase {
    const char* name;
    bool input;
    Owner owner;
    const char* title;
};

// The game's boxes with the owners they have: the options and top-ten windows have no icon of
// their own, the about window has its own, and the top ten's boxes name no owner.
const BoxCase boxCases[] = {
    {"ClearBoardQuestion", true, Owner::WithoutIcon,
     "Warning, somebody will angry if you clear the board.."},
    {"HotstuffQuestion", true, Owner::WithoutIcon, "This is not free"},
    {"WrongPhrase", false, Owner::WithoutIcon, "Wrong number, idiot !!"},
    {"NickName", true, Owner::None, "Selamat yaa, kong !!"},
    {"TopTenFailure", false, Owner::None, "LoadTopTenBoard"},
    {"SystemInfo", false, Owner::WithItsOwnIcon, "Zobrak_prj"},
};

QImage Picture(const QIcon& icon, int size) {
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The main window's icon: its two pictures.
QIcon MainWindowIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/icon16.png"));
    icon.addFile(QStringLiteral(":/pictures/icon32.png"));
    return icon;
}

class BoxLook : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxLook, CarriesTheProgramIconAndRoomForItsTitle) {
    const BoxCase& c = GetParam();
    std::unique_ptr<QWidget> owner;
    if (c.owner != Owner::None) {
        owner = std::make_unique<QWidget>();
        owner->setFixedSize(566, 504);
        if (c.owner == Owner::WithoutIcon)
            NoIcon(owner.get());
        else
            owner->setWindowIcon(QIcon(QPixmap(48, 48)));
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    }

    bool shown = false;
    screentruth::ShownWindows watch([&](QWidget* box) {
        shown = true;
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.title));
        const QIcon icon = box->windowIcon();
        for (const int size : {16, 32}) {
            EXPECT_TRUE(Picture(icon, size) == Picture(MainWindowIcon(), size))
                << "the box's " << size << "-pixel icon is not the program's"
                << (icon.isNull() ? ": it has none" : "");
        }
        // The title bar holds the title beside the window's icon and its buttons (at least a
        // close button and one more), each about as wide as the bar's text is high.
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        font.setBold(true);
        const QFontMetrics metrics(font);
        const int needed = metrics.horizontalAdvance(box->windowTitle()) + 3 * metrics.height();
        EXPECT_GE(box->width(), needed) << "the title bar would cut \"" << c.title << "\"";
        if (auto* input = qobject_cast<QInputDialog*>(box))
            input->reject();
        else if (auto* message = qobject_cast<QMessageBox*>(box))
            message->button(QMessageBox::Ok)->click();
    });
    if (c.input)
        dialogs().inputBox(owner.get(), QStringLiteral("prompt"), QString::fromUtf8(c.title),
                           QString());
    else
        dialogs().messageBox(owner.get(), QStringLiteral("text"), QString::fromUtf8(c.title),
                             Icon::None, Buttons::Ok, Button::Ok);
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(GameBoxes, BoxLook, ::testing::ValuesIn(boxCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
