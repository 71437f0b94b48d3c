#pragma once
// The options window: sound and music switches, the music piece, the volume, the Hotstuff
// option behind its phrase, and clearing the stored top ten behind its phrase.

#include <QDialog>
#include <QPixmap>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace zobrak {

class MainWindowLink;

class Form3 : public QDialog {
    Q_OBJECT
  public:
    // A fresh window as its design has it; `owner` is the main window. The window deletes
    // itself when it closes, so every showing starts from the design.
    Form3(MainWindowLink& link, QWidget* owner);
    ~Form3() override;

    // The controls, by their design names. Setting a value on one of them runs its handler
    // when the value changes, exactly as a change by the player does.
    QCheckBox* SoundCheck = nullptr;
    QCheckBox* MusicCheck = nullptr;
    QLabel* vollbl = nullptr;
    QSlider* Slider1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* Command1 = nullptr;
    QCheckBox* HotstuffCheck = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command2 = nullptr;

    // vollbl sizes itself to its text.
    void setVollblCaption(const QString& caption);

  signals:
    // Raised as each handler begins, with the handler's name ("SoundCheck_Click", ...).
    void handlerStarted(const QString& name);

  protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  public slots:
    // Only OK closes the window: Escape and the window manager's close do nothing.
    void reject() override;

  private:
    void SoundCheck_Click();
    void MusicCheck_Click();
    void HotstuffCheck_Click();
    void Slider1_Change();
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();

    void comboTextEdited(const QString& text);
    void unload();
    // Starts the music engine afresh with piece `index`, which becomes the piece in use.
    void StartAfreshWithPiece(int index);

    MainWindowLink& link_;
    QPixmap background_;
    bool unloading_ = false;
};

// The main window's Option button: loads a fresh options window, fills it from SoundOn,
// MusicOn, Hot, Volume and PilihMusik and shows it modal over `owner`; returns when it has
// been closed.
void ShowOptions(QWidget* owner, MainWindowLink& link);

// The fill alone, on a window that is not shown yet (the first half of ShowOptions).
void FillOptions(Form3& form, MainWindowLink& link);

} // namespace zobrak
