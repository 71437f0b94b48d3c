#pragma once
// Shared pieces of the main window's tests: a window that records its sounds and its exit,
// and input delivered the way the window system delivers it.

#include "audio/modDXMusic.h"
#include "game/Form1.h"
#include "platform/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

namespace form1test {

class RecordingForm1 : public zobrak::Form1 {
  public:
    explicit RecordingForm1(const QString& folder) : zobrak::Form1(folder) {}
    using zobrak::Form1::gameState;

    std::vector<int16_t> sounds;
    std::vector<int16_t> winTotals;
    int exits = 0;
    // Runs once, just before the next sound starts.
    std::function<void()> beforeNextSound;

    void PlaySound(int16_t soundId) override {
        sounds.push_back(soundId);
        if (auto hook = std::exchange(beforeNextSound, nullptr)) {
            hook();
        }
        zobrak::Form1::PlaySound(soundId);
    }

  protected:
    void EndProgram() override { ++exits; }
    void GameWonWindows(int16_t total) override { winTotals.push_back(total); }
};

// Puts the music settings back to what a fresh program starts with.
void ResetMusicSettings();

// Key press and release through the window system. Synchronous delivery hands the key to the
// window at once; otherwise it waits in the window system's queue for the event loop.
void KeyThroughWindowSystem(QWidget* window, Qt::Key key, bool synchronous = true,
                            Qt::KeyboardModifiers mods = Qt::NoModifier);

// Mouse input at a point of the window's client area, through the window system.
void MouseMoveTo(QWidget* window, QPoint local, Qt::MouseButtons held = Qt::NoButton);
void MousePress(QWidget* window, QPoint local);
void MouseRelease(QWidget* window, QPoint local);
void MouseClick(QWidget* window, QPoint local);
void MouseDoubleClick(QWidget* window, QPoint local);

// Puts the pointer on a freshly shown window's background, at a point other than the last
// call's: the window system drops a move to where the pointer already is.
void PointerOntoBackground(QWidget* window);

// The middle of a child widget, in the window's coordinates.
QPoint CentreOf(const QWidget* child);

// Puts the next tick of the window's clock (Timer1) off for good, leaving the timer on: what
// the clock shows then stays, however slow the machine, until the game stops the timer.
void HoldClock(zobrak::Form1& form);

// A small standard MIDI file of one note that lasts half an hour: a piece that has started
// plays on for as long as any test may run, so that a test finds it playing however slow the
// machine.
QByteArray TinyMidiFile(int note = 60);

// Fixture: a program folder of its own, scripted dialogs, and a shown main window.
class Form1Test : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Builds and shows the window (after the test has filled the program folder), and waits
    // for a music start behind it to end.
    RecordingForm1& Open();
    // Builds and shows the window, and no more: a music start may still be on its way.
    RecordingForm1& Show();
    // Handles the window events already queued (and those they queue), without waiting for
    // anything new: input through the window system is delivered at once, so what it changes
    // is in place afterwards however slow the machine.
    void Settle();
    void WriteFile(const QString& relativePath, const QByteArray& bytes);
    QString FolderPath(const QString& relative = QString()) const;
    // Chooses `path` through "Other..." in the map list.
    void ChooseMapFile(const QString& path);
    void ClickButton(int index);

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<platform::ScriptedDialogs> dialogs;
    std::unique_ptr<RecordingForm1> form;
};

} // namespace form1test
