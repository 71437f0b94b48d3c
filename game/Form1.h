#pragma once
// The main window: the board, the map list, the clock, the message line and the six menu
// buttons. It is the start-up window and carries out the rules core's requests with its
// controls.

#include "core/Game.h"
#include "game/Form1Controls.h"
#include "game/PictureSet.h"
#include "windows/MainWindowLink.h"

#include <QFrame>
#include <QPixmap>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;

namespace zobrak {

class Form1 : public QWidget, public GameHost, public MainWindowLink {
    Q_OBJECT
  public:
    // True until the start-up music start has run (or was dropped): tests wait on it.
    bool MusicStartPending() const { return musicStartPending_; }
    // `programFolder` is the folder the music folder lies in; empty means the executable's.
    explicit Form1(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~Form1() override;

    // Public properties read and set by the other windows.
    int16_t Hot() const override { return hot_; }
    void setHot(int16_t value) override { hot_ = value; }
    int16_t PilihMusik() const override { return pilihMusik_; }
    void setPilihMusik(int16_t value) override { pilihMusik_ = value; }

    // The map list's last entry, which reads a map file.
    static constexpr int OtherMapIndex = FileLevel - 1;
    // The menu buttons, by their index in tombol.
    enum MenuButton : int16_t {
        PlayButton,
        OptionButton,
        TopTenButton,
        AboutButton,
        ExitButton,
        UndoButton,
        ButtonCount
    };

    // The rules' state, to read; only the window's own handlers change it.
    const Game& game() const { return game_; }

    // The controls of the window design.
    std::array<QLabel*, 101> Image1{};        // 1..100, the board cells
    PictureSet PIC{QStringLiteral("cell%1")}; // the picture of each cell code
    Form1FocusHolder* Text1 = nullptr;
    Form1MapList* Combo1 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Shape2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* timelbl = nullptr;
    QLabel* commentlbl = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    std::array<Form1Button*, ButtonCount> tombol{};
    // The normal, highlighted and pressed looks of the menu buttons.
    PictureSet tombol1{QStringLiteral("button%1_normal")};
    PictureSet tombol2{QStringLiteral("button%1_highlight")};
    PictureSet tombol3{QStringLiteral("button%1_pressed")};
    QString CommonDialog1_FileName; // the open-file dialog's file name, kept between showings

    bool HoverOn = false;
    int16_t HoverIndex = 0;

    // Handlers.
    void Combo1_Click();
    void LoadMapFile(const QString& FileName);
    void Text1_KeyDown(int16_t KeyCode, int16_t Shift);
    void tombol_MouseMove(int16_t Index);
    void tombol_MouseDown(int16_t Index);
    void tombol_MouseUp(int16_t Index);
    void tombol_Click(int16_t Index);
    void Form_MouseMove();
    void Image1_MouseMove() { Form_MouseMove(); } // a move over a board cell

    // GameHost.
    void DrawCell(int16_t n, int16_t code) override;
    bool SoundOn() const override;
    void PlaySound(int16_t soundId) override;
    MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) override;
    void SetTimerEnabled(GameTimer timer, bool enabled) override;
    void FocusText1() override;
    void SetCaption(GameLabel label, const std::string& caption) override;
    void GameWon(int16_t total) override;

    // True while a move, an undo or a button's action is being carried out.
    bool InAction() const { return inAction_; }

  protected:
    // For a test's own window that puts the game where its controls would take hours to.
    Game& gameState() { return game_; }

    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // Exit: ends the process at once, without the unload handling.
    virtual void EndProgram();

    // ---- The other windows (virtual: a test's window may stand in for them) ----
    // Win sequence after the win sound: the win window, the top ten check, the top-ten window
    // and storing the top ten. `total` is the finished time in seconds.
    virtual void GameWonWindows(int16_t total);
    // The Option, Top ten and About buttons.
    virtual void OptionClick();
    virtual void TopTenClick();
    virtual void AboutClick();
    // Shut-down: unload the top-ten, options, win and about windows, in this order.
    virtual void UnloadOtherWindows();

  private:
    void Form_Load();
    void Form_Unload();
    // The music engine's start at the end of start-up, run once the window is on the screen
    // and the audio output has been opened behind it.
    void StartMusic();
    // Ends a start-up music start still waiting for the output, before a window that changes
    // the music can run.
    void FinishMusicStart();
    void PlayClick();
    void SetButtonLook(int16_t index, const QPixmap& look);
    // Runs a move, an undo or a button action whole; one that arrives while another runs
    // (inside a sound's event processing) waits and runs after it, on its own.
    void RunAction(std::function<void()> action);

    Game game_;
    QString programFolder_;
    QPixmap background_;
    int16_t hot_ = 0;
    int16_t pilihMusik_ = 0;
    bool inAction_ = false;
    bool unloaded_ = false;
    bool musicStartPending_ = false;
    // Opens the audio output (loading the audio libraries) off the GUI thread at start-up.
    std::unique_ptr<QThread> outputOpener_;
    bool laterPicturesPending_ = true;
    std::deque<std::function<void()>> pendingActions_;
};

} // namespace zobrak
