#pragma once
// The about window: a group picture, a portrait and scrolling credits over a tiled background,
// an OK button and a button that starts the machine's system-information program.

#include "platform/Registry.h"

#include <QDialog>
#include <QPixmap>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace zobrak {

// Shows the about window modal over `owner` (the main window) and returns once it is closed.
// Every showing starts from the window's design.
void ShowAbout(QWidget* owner);

// Closes the about window when it is open (the main window's shut-down); nothing otherwise.
void UnloadAbout();

class frmAbout : public QDialog {
    Q_OBJECT

  public:
    // Design positions of the credits picture in its box, in twips.
    static constexpr int CastDesignTop = 1560;
    static constexpr int CastRestartTop = 1570;
    static constexpr int CastStep = 30;
    static constexpr int CastHeight = 7860;
    static constexpr int TimerInterval = 50; // ms

    // Loads the window from its design; Form_Load runs here.
    explicit frmAbout(QWidget* owner = nullptr);
    ~frmAbout() override;

    // Event handlers and procedures of the window.
    void Timer1_Timer();
    void cmdOK_Click();
    void cmdSysInfo_Click();
    void StartSysInfo();
    static bool GetKeyValue(reg::HKEY KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                            QString& KeyVal);

    // The Top of `cast` in twips, in its box `piccast`.
    int castTop() const { return castTop_; }

    // The window's surface as painted by Form_Load (the tiled background).
    const QPixmap& surface() const { return surface_; }

    // The controls, by their design names.
    QLabel* Picture2 = nullptr;
    QLabel* picIcon = nullptr;
    QLabel* Picture1 = nullptr;
    QFrame* piccast = nullptr;
    QWidget* piccastClient = nullptr; // the inside of piccast's border, which clips the credits
    QLabel* cast = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QTimer* Timer1 = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  public:
    void setVisible(bool visible) override;

  private:
    void Form_Load();
    void placeCast();

    QPixmap surface_;
    int castTop_ = CastDesignTop;
};

} // namespace zobrak
