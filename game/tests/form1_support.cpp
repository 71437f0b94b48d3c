#include "game/tests/form1_support.h"

#include "audio/modDXMusicState.h"
#include "platform/tests/EventProbe.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

namespace form1test {

namespace {
ulong NextTimestamp() {
    static ulong t = 1000;
    t += 1000; // far enough apart that two clicks never make a double click by accident
    return t;
}

QWindow* HandleOf(QWidget* window) {
    QWindow* w = window->windowHandle();
    EXPECT_NE(w, nullptr);
    return w;
}

void Mouse(QWidget* window, QPoint local, Qt::MouseButtons state, Qt::MouseButton button,
           QEvent::Type type, ulong timestamp) {
    QWindow* w = HandleOf(window);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        w, timestamp, QPointF(local), QPointF(window->mapToGlobal(local)), state, button, type);
    QCoreApplication::processEvents();
}
} // namespace

void ResetMusicSettings() {
    modDXMusic::Settings = {};
    // A fresh program has no piece loaded yet (a piece that cannot be loaded keeps the one
    // before, which here would be an earlier test's).
    modDXMusic::Segment.reset();
    modDXMusic::SegmentState.reset();
}

void KeyThroughWindowSystem(QWidget* window, Qt::Key key, bool synchronous,
                            Qt::KeyboardModifiers mods) {
    QWindow* w = HandleOf(window);
    if (synchronous) {
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
            w, QEvent::KeyPress, key, mods);
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
            w, QEvent::KeyRelease, key, mods);
    } else {
        QWindowSystemInterface::handleKeyEvent(w, QEvent::KeyPress, key, mods);
        QWindowSystemInterface::handleKeyEvent(w, QEvent::KeyRelease, key, mods);
    }
}

void MouseMoveTo(QWidget* window, QPoint local, Qt::MouseButtons held) {
    Mouse(window, local, held, Qt::NoButton, QEvent::MouseMove, NextTimestamp());
}

void MousePress(QWidget* window, QPoint local) {
    Mouse(window, local, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, NextTimestamp());
}

void MouseRelease(QWidget* window, QPoint local) {
    Mouse(window, local, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, NextTimestamp());
}

void MouseClick(QWidget* window, QPoint local) {
    MouseMoveTo(window, local);
    MousePress(window, local);
    MouseRelease(window, local);
}

void MouseDoubleClick(QWidget* window, QPoint local) {
    MouseMoveTo(window, local);
    ulong t = NextTimestamp();
    // Two presses in quick succession at one place: the window system makes the second one a
    // double click.
    Mouse(window, local, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, t);
    Mouse(window, local, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, t + 20);
    Mouse(window, local, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, t + 40);
    Mouse(window, local, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, t + 60);
}

void PointerOntoBackground(QWidget* window) {
    static int next = 0;
    MouseMoveTo(window, QPoint(200 + next++ % 50, 30));
}

QPoint CentreOf(const QWidget* child) {
    return child->mapTo(child->window(), child->rect().center());
}

void HoldClock(zobrak::Form1& form) {
    form.Timer1->setInterval(24 * 3600 * 1000); // a day
}

QByteArray TinyMidiFile(int note) {
    const unsigned char bytes[] = {
        'M',  'T',  'h',  'd', 0,    0,    0,    6,    0,  0, 0, 1, 0, 96, // format 0, 1 track
        'M',  'T',  'r',  'k', 0,    0,    0,    14,                       // track of 14 bytes
        0x00, 0x90, 60,   100, 0x95, 0x8C, 0x00, 0x80, 60, 0,              // 3600 beats of note
        0x00, 0xFF, 0x2F, 0x00};                                           // end of track
    QByteArray smf(reinterpret_cast<const char*>(bytes), sizeof bytes);
    smf[24] = char(note); // the note on
    smf[30] = char(note); // and its note off
    return smf;
}

void Form1Test::SetUp() {
    folder = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folder->isValid());
    ResetMusicSettings();
    dialogs = std::make_unique<platform::ScriptedDialogs>();
}

void Form1Test::TearDown() {
    if (form) {
        form->close();
        form.reset();
    }
    Settle();
    if (dialogs) {
        EXPECT_EQ(dialogs->unusedAnswers(), 0u) << "a scripted answer was never asked for";
    }
    dialogs.reset();
    ResetMusicSettings();
}

RecordingForm1& Form1Test::Show() {
    form = std::make_unique<RecordingForm1>(folder->path());
    const testprobe::EventsReaching events(form.get());
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    (void)QTest::qWaitForWindowActive(form.get(), 10000);
    PointerOntoBackground(form.get());
    // The first paint starts what the window does behind it (the later pictures, the music's
    // output).
    (void)QTest::qWaitFor([&] { return events.seen(QEvent::Paint); }, 10000);
    return *form;
}

RecordingForm1& Form1Test::Open() {
    Show();
    // With music on, the music starts once the output has opened behind the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->MusicStartPending(); }, 10000));
    Settle();
    return *form;
}

void Form1Test::Settle() {
    testprobe::HandleQueuedEvents();
}

void Form1Test::WriteFile(const QString& relativePath, const QByteArray& bytes) {
    const QString path = FolderPath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString Form1Test::FolderPath(const QString& relative) const {
    return relative.isEmpty() ? folder->path() : folder->filePath(relative);
}

void Form1Test::ChooseMapFile(const QString& path) {
    dialogs->answerOpenFile(path);
    form->Combo1->setCurrentIndex(zobrak::Form1::OtherMapIndex);
}

void Form1Test::ClickButton(int index) {
    MouseClick(form.get(), CentreOf(form->tombol[index]));
}

} // namespace form1test
