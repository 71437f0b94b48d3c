// Drives the real Qt dialogs in a real X server: what the game passes must reach the box the
// player sees, and the player's answer must come back.

#include "core/tests/FifoWatch.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/tests/QStringPrinter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/stat.h>

using namespace platform;

namespace {

// Each dialog call blocks in its own modal loop, so the answer must be armed beforehand: whenShown
// starts a timer that fires inside that loop, and shown_ tells a box that never came apart from
// one that was answered.
class RealDialogs : public ::testing::Test {
  protected:
    // Runs `answer` on the modal dialog as soon as it is up.
    void whenShown(std::function<void(QWidget*)> answer) {
        // A second call replaces the timer, and destroying the old one drops its connection, so
        // only the latest answer is armed.
        poll_ = std::make_unique<QTimer>();
        poll_->setInterval(5);
        QObject::connect(poll_.get(), &QTimer::timeout, [this, answer] {
            QWidget* w = QApplication::activeModalWidget();
            // Keeps polling while no modal widget exists yet or it is not yet visible, so the
            // answer never acts on a half-built box.
            if (!w || !w->isVisible())
                return;
            // Stopped before the answer runs, because an answer may itself spin the event loop
            // (the file dialog waits for its listing) and a live timer would then call the answer
            // again.
            poll_->stop();
            shown_ = true;
            answer(w);
        });
        poll_->start();
    }
    void TearDown() override {
        // The timer goes first so no later tick can reach locals that the answer captured by
        // reference.
        poll_.reset();
        // The real dialogs are in force unless a test installs others.
        EXPECT_EQ(dynamic_cast<QtDialogs*>(&dialogs()) != nullptr, true);
    }

    std::unique_ptr<QTimer> poll_;
    bool shown_ = false;
};

void press(QWidget* w, Qt::Key key) {
    // The key goes to the widget that has focus inside the box, as a player's key would; with
    // nothing focused it goes to the box itself.
    QWidget* target = w->focusWidget() ? w->focusWidget() : w;
    QTest::keyClick(target, key);
}

struct MessageCase {
    const char* name;
    Icon icon;
    Buttons buttons;
    Button defaultButton;
    // How the player answers: a key on the box, or a click on one button.
    Qt::Key key;
    QMessageBox::StandardButton click;
    Button expected;
    friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
};

// Return gives the default button; Escape gives Ok on an Ok-only box and No on a Yes/No box
// whatever the default; Key_unknown marks the cases answered by a click.
const MessageCase messageCases[] = {
    {"OkNoIconReturn", Icon::None, Buttons::Ok, Button::Ok, Qt::Key_Return, QMessageBox::NoButton,
     Button::Ok},
    {"OkCriticalEscape", Icon::Critical, Buttons::Ok, Button::Ok, Qt::Key_Escape,
     QMessageBox::NoButton, Button::Ok},
    {"YesNoDefaultYesReturn", Icon::None, Buttons::YesNo, Button::Yes, Qt::Key_Return,
     QMessageBox::NoButton, Button::Yes},
    {"YesNoDefaultNoReturn", Icon::None, Buttons::YesNo, Button::No, Qt::Key_Return,
     QMessageBox::NoButton, Button::No},
    {"YesNoEscapeIsNo", Icon::None, Buttons::YesNo, Button::Yes, Qt::Key_Escape,
     QMessageBox::NoButton, Button::No},
    {"YesNoClickYes", Icon::Critical, Buttons::YesNo, Button::No, Qt::Key_unknown, QMessageBox::Yes,
     Button::Yes},
    {"YesNoClickNo", Icon::None, Buttons::YesNo, Button::Yes, Qt::Key_unknown, QMessageBox::No,
     Button::No},
};

class RealMessageBox : public RealDialogs, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(RealMessageBox, ShowsWhatItIsGivenAndReturnsTheAnswer) {
    const MessageCase& c = GetParam();
    // The owner is shown and exposed first, so the box gets a real on-screen parent to check
    // against.
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    // Non-ASCII, quotes, an ampersand and tags together check that the text reaches the box
    // unchanged.
    const QString text = QStringLiteral("Map ini rusak !! — \"broken\" & <b>not bold</b>");
    // Filled in by the answer while the box is up and checked only after messageBox returns, when
    // the box is gone.
    QMessageBox::Icon icon{};
    QMessageBox::StandardButtons buttons{};
    QMessageBox::StandardButton defaultButton{};
    QString caption;
    QWidget* parent = nullptr;
    bool modal = false;
    whenShown([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        EXPECT_EQ(box->text(), text);
        icon = box->icon();
        buttons = box->standardButtons();
        defaultButton = box->standardButton(box->defaultButton());
        parent = box->parentWidget();
        modal = box->isModal();
        if (c.click != QMessageBox::NoButton)
            box->button(c.click)->click();
        else
            press(box, c.key);
    });
    // Blocks until the poll presses a key or a button on the box.
    const Button got = dialogs().messageBox(&owner, text, QStringLiteral("Zobrak_prj"), c.icon,
                                            c.buttons, c.defaultButton);
    ASSERT_TRUE(shown_);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(caption, QStringLiteral("Zobrak_prj"));
    // Icon::Critical maps to QMessageBox::Critical and Icon::None to no icon.
    EXPECT_EQ(icon, c.icon == Icon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon);
    if (c.buttons == Buttons::Ok) {
        EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(defaultButton, QMessageBox::Ok);
    } else {
        EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(defaultButton,
                  c.defaultButton == Button::Yes ? QMessageBox::Yes : QMessageBox::No);
    }
    EXPECT_EQ(parent, &owner);
    EXPECT_TRUE(modal);
}

INSTANTIATE_TEST_SUITE_P(Cases, RealMessageBox, ::testing::ValuesIn(messageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealDialogs, WithoutOwnerTheActiveWindowOwnsTheBox) {
    QWidget active;
    active.resize(300, 200);
    active.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&active));
    // Setting and then asserting the active window makes sure the precondition holds before a box
    // without owner is opened.
    QApplication::setActiveWindow(&active);
    ASSERT_EQ(QApplication::activeWindow(), &active);

    QWidget* parent = nullptr;
    whenShown([&](QWidget* w) {
        parent = w->parentWidget();
        press(w, Qt::Key_Return);
    });
    dialogs().messageBox(nullptr, QStringLiteral("x"), QStringLiteral("y"), Icon::None, Buttons::Ok,
                         Button::Ok);
    ASSERT_TRUE(shown_);
    EXPECT_EQ(parent, &active);
}

// Markup in a text, a prompt or a caption (from a stored value or a file name) is shown as it
// stands: read as rich text, the <img> would make the box open the fifo and wait for ever.
TEST_F(RealDialogs, MarkupIsShownAsTextAndNamesNoFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fifo under an image file name: opening it for reading blocks until a writer comes.
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("picture.png")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QString markup = QStringLiteral("<img src=\"%1\"><b>Budi</b> <font size=7>x</font>")
                               .arg(QFile::decodeName(fifo));
    // The caption also carries markup and Qt's [*] placeholder; it must come through literally.
    const QString caption =
        QStringLiteral("<img src=%1> [*] <i>title</i>").arg(QFile::decodeName(fifo));

    // Both boxes run in one test, each round with its own watch, owner and cleared shown_.
    for (const bool input : {false, true}) {
        SCOPED_TRACE(input ? "input box" : "message box");
        // The watch would notice the box opening the fifo and also release that reader, so the
        // check fails instead of hanging.
        FifoWatch watch(fifo.toStdString());
        QWidget owner;
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        QString shown, shownCaption;
        Qt::TextFormat format = Qt::AutoText;
        shown_ = false;
        whenShown([&](QWidget* w) {
            // The window handle's title is what the window system gets, so the comparison covers
            // Qt's handling of [*] as well.
            shownCaption = w->windowHandle()->title();
            // The message box's label is found by its object name; for the input box the last
            // label with text, its prompt, is taken.
            const char* name = input ? nullptr : "qt_msgbox_label";
            for (QLabel* l : w->findChildren<QLabel*>()) {
                if (name ? l->objectName() == QLatin1String(name) : !l->text().isEmpty()) {
                    shown = l->text();
                    format = l->textFormat();
                }
            }
            press(w, Qt::Key_Return);
        });
        if (input)
            dialogs().inputBox(&owner, markup, caption, QString());
        else
            dialogs().messageBox(&owner, markup, caption, Icon::Critical, Buttons::Ok, Button::Ok);
        ASSERT_TRUE(shown_);
        EXPECT_EQ(shown, markup);
        // Plain text format is what keeps <img> from being loaded, not only the text being equal.
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shownCaption, caption);
        EXPECT_FALSE(watch.opened()) << "the box opened the file an <img> names";
    }
}

struct InputCase {
    const char* name;
    // What the player does with the line edit (which starts with the default answer) and
    // how the box is left.
    std::function<void(QLineEdit*)> edit;
    Qt::Key leaveWith;
    QString expected;
    friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
};

class RealInputBox : public RealDialogs, public ::testing::WithParamInterface<InputCase> {};

TEST_P(RealInputBox, ShowsPromptTitleAndDefaultAndReturnsTheText) {
    const InputCase& c = GetParam();
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    QString label, caption, initial;
    QWidget* parent = nullptr;
    whenShown([&](QWidget* w) {
        auto* box = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(box, nullptr);
        label = box->labelText();
        caption = box->windowTitle();
        parent = box->parentWidget();
        auto* line = box->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        initial = line->text();
        // The edit runs on the line edit that starts with the default answer, then the leaving key
        // closes the box.
        c.edit(line);
        QTest::keyClick(line, c.leaveWith);
    });
    // Blocks until the poll leaves the box with Return or Escape.
    const QString got =
        dialogs().inputBox(&owner, QStringLiteral("What's your nick name ?? (max 6 character)"),
                           QStringLiteral("Selamat yaa, kong !!"), QStringLiteral("Pocong"));
    ASSERT_TRUE(shown_);
    EXPECT_EQ(label, QStringLiteral("What's your nick name ?? (max 6 character)"));
    EXPECT_EQ(caption, QStringLiteral("Selamat yaa, kong !!"));
    EXPECT_EQ(initial, QStringLiteral("Pocong"));
    EXPECT_EQ(parent, &owner);
    EXPECT_EQ(got, c.expected);
}

// An emptied line with Ok and a cancelled box both give an empty string, so the caller cannot tell
// them apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealInputBox,
    ::testing::Values(
        InputCase{"DefaultTaken", [](QLineEdit*) {}, Qt::Key_Return, QStringLiteral("Pocong")},
        InputCase{"TypedText",
                  [](QLineEdit* l) {
                      l->clear();
                      // Typed key by key into the cleared line, as a player would.
                      QTest::keyClicks(l, QStringLiteral("Budi ok"));
                  },
                  Qt::Key_Return, QStringLiteral("Budi ok")},
        InputCase{"UnicodeText", [](QLineEdit* l) { l->setText(QStringLiteral("Zoë😀")); },
                  Qt::Key_Return, QStringLiteral("Zoë😀")},
        InputCase{"EmptiedAndOk", [](QLineEdit* l) { l->clear(); }, Qt::Key_Return, QString()},
        InputCase{"CancelGivesEmpty", [](QLineEdit* l) { l->setText(QStringLiteral("Budi")); },
                  Qt::Key_Escape, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealDialogs, OpenFileShowsTheGamesFilterAndReturnsTheChosenFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // notes.txt is there so the listing shows the map filter at work: only the two maps may be
    // listed.
    for (const char* name : {"one.map", "two.map", "notes.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    QString caption, startName, shownFilter;
    QStringList filters, listed;
    bool nonNative = false;
    QWidget* parent = nullptr;
    whenShown([&](QWidget* w) {
        auto* box = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        filters = box->nameFilters();
        // The box must not be native: the checks below reach its own list view, combo box and file
        // name edit by object name.
        nonNative = box->testOption(QFileDialog::DontUseNativeDialog);
        parent = box->parentWidget();
        // Without that combo box shownFilter stays empty and its check fails.
        if (auto* combo = box->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            shownFilter = combo->currentText();
        // The listing fills in the background; a player types once it is there.
        auto* list = box->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        auto names = [list] {
            QStringList out;
            const QModelIndex root = list->rootIndex();
            for (int r = 0; r < list->model()->rowCount(root); ++r)
                out << list->model()->index(r, 0, root).data().toString();
            out.sort();
            return out;
        };
        // Waits up to 30 seconds for at least two rows, so the click below finds two.map in the
        // list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return names().size() >= 2; }, 30000));
        listed = names();
        auto* edit = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // Taken before the click, which changes the name in the edit.
        startName = edit->text();
        // The player clicks the other map and presses Open.
        const QModelIndex root = list->rootIndex();
        // Clicking the row of two.map selects it in place of one.map, the file the box opened
        // with.
        for (int r = 0; r < list->model()->rowCount(root); ++r) {
            const QModelIndex i = list->model()->index(r, 0, root);
            if (i.data().toString() == QStringLiteral("two.map"))
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(i).center());
        }
        auto* open = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
        ASSERT_NE(open, nullptr);
        open->click();
    });
    const QString got =
        dialogs().openFile(&owner, QStringLiteral("Map file (*.map) |*.map|"),
                           QStringLiteral("Open map"), dir.filePath(QStringLiteral("one.map")));
    ASSERT_TRUE(shown_);
    EXPECT_EQ(caption, QStringLiteral("Open map"));
    // Qt trims the blank at the end of the game's description.
    EXPECT_EQ(filters, QStringList{QStringLiteral("Map file (*.map) (*.map)")});
    EXPECT_EQ(shownFilter, QStringLiteral("Map file (*.map)"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("one.map"), QStringLiteral("two.map")}));
    EXPECT_TRUE(nonNative);
    EXPECT_EQ(parent, &owner);
    EXPECT_EQ(startName, QStringLiteral("one.map"));
    // Both paths go through cleanPath, so a doubled or trailing separator does not count as a
    // difference.
    EXPECT_EQ(QDir::cleanPath(got), QDir::cleanPath(dir.filePath(QStringLiteral("two.map"))));
}

TEST_F(RealDialogs, OpenFileCancelledGivesEmpty) {
    // Escape goes to the box itself here; with no owner, no caption and no start file the box
    // still opens.
    whenShown([&](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    const QString got = dialogs().openFile(nullptr, QStringLiteral("Map file (*.map) |*.map|"),
                                           QString(), QString());
    ASSERT_TRUE(shown_);
    EXPECT_TRUE(got.isEmpty());
}

// A description and its pattern, split at '|', make one Qt filter, with ';' in the pattern
// becoming a blank; a trailing '|' may be left off, a description without pattern or with an empty
// one is dropped, and the description's own trailing blank stays, giving two blanks before the
// parentheses.
TEST(FilterText, BecomesQtNameFilters) {
    struct {
        const char* game;
        QStringList qt;
    } const cases[] = {
        {"Map file (*.map) |*.map|", {QStringLiteral("Map file (*.map)  (*.map)")}},
        {"Map file (*.map) |*.map", {QStringLiteral("Map file (*.map)  (*.map)")}},
        {"Maps|*.map;*.txt|All files|*.*|",
         {QStringLiteral("Maps (*.map *.txt)"), QStringLiteral("All files (*.*)")}},
        {"", {}},
        {"Only a description|", {}},
        {"Empty pattern||Maps|*.map|", {QStringLiteral("Maps (*.map)")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toQtNameFilters(QString::fromUtf8(c.game)), c.qt) << c.game;
}

} // namespace
