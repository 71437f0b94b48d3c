/*
 * Builds and runs the modal About window. ShowAbout creates it and records it in a guarded
 * pointer, so UnloadAbout can close it from elsewhere, then runs it until OK or Esc. The
 * constructor lays out the pictures and buttons and has Form_Load paint a tiled background once
 * into surface_. It then starts Timer1, whose ticks move the credits picture upward inside a
 * clipping black box and wrap it round. System Info looks up the system information program in the
 * registry and starts it, or shows a message when it cannot. The window deletes itself when it
 * closes.
 */
#include "windows/frmAbout.h"

#include "platform/Design.h"
#include "platform/Dialogs.h"
#include "platform/ExactFile.h"
#include "platform/StartProgram.h"

#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string>

namespace zobrak {

namespace {

using platform::Px;
using platform::PxRect;

// A rectangle frame line of `width` pixels centred on the edge of `r`; the extra pixel of an odd
// width lies inside, so a narrower line drawn over a wider one leaves it showing on the inside.
void drawFrame(QPainter& p, const QRect& r, int width, const QColor& colour) {
    // Example: width 3 gives out 1, so the top line covers rows r.top()-1 to r.top()+1. Width 2
    // also gives out 1 and covers r.top()-1 to r.top(), so black 2 drawn over white 3 leaves white
    // on row r.top()+1, inside the frame.
    const int out = width / 2;
    const QRect o = r.adjusted(-out, -out, out, out);
    p.fillRect(QRect(o.left(), o.top(), o.width(), width), colour);
    p.fillRect(QRect(o.left(), o.bottom() - width + 1, o.width(), width), colour);
    p.fillRect(QRect(o.left(), o.top(), width, o.height()), colour);
    p.fillRect(QRect(o.right() - width + 1, o.top(), width, o.height()), colour);
}

QPointer<frmAbout>& loadedAbout() {
    // A QPointer becomes null when its window is destroyed, so UnloadAbout after the window has
    // closed finds nothing to close.
    static QPointer<frmAbout> instance;
    return instance;
}

const char* const Title = "Zobrak_prj";
const char* const SysInfoUnavailable = "System Information Is Unavailable At This Time";

} // namespace

void ShowAbout(QWidget* owner) {
    auto* about = new frmAbout(owner);
    // Recorded before exec, so UnloadAbout can reach the window while its modal loop runs; each
    // showing replaces the previous pointer.
    loadedAbout() = about;
    about->exec(); // deletes the window as it closes
}

void UnloadAbout() {
    if (frmAbout* about = loadedAbout()) {
        // Hiding ends ShowAbout's exec, and WA_DeleteOnClose then deletes the window.
        about->close();
    }
}

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("frmAbout");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Zobrak 1.0");
    setFixedSize(Px(7005), Px(5295));
    setModal(true);
    QIcon icon;
    for (const char* file : {":/pictures/about_icon16.png", ":/pictures/about_icon32.png",
                             ":/pictures/about_icon48.png"}) {
        icon.addFile(file);
    }
    setWindowIcon(icon);

    QFont buttonFont = platform::DesignFont(11, false);

    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(PxRect(5445, 4305, 1260, 345));
    cmdOK->setFont(buttonFont);
    // Enter presses OK, except while System Info holds the focus: buttons in a dialog are
    // auto-default, so the focused one takes Enter.
    cmdOK->setDefault(true);

    picIcon = new QLabel(this);
    picIcon->setObjectName("picIcon");
    picIcon->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    picIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picIcon->setPixmap(QPixmap(":/pictures/about_group.png"));
    picIcon->setGeometry(PxRect(240, 240, 4815, 4770));

    cmdSysInfo = new QPushButton("&System Info...", this);
    cmdSysInfo->setObjectName("cmdSysInfo");
    cmdSysInfo->setGeometry(PxRect(5460, 4755, 1245, 345));
    cmdSysInfo->setFont(buttonFont);

    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setPixmap(QPixmap(":/pictures/about_portrait.png"));
    Picture1->setGeometry(PxRect(5378, 240, 1380, 2070));

    // The hidden holder of the background tile, sized to its picture.
    Picture2 = new QLabel(this);
    Picture2->setObjectName("Picture2");
    const QPixmap tile(":/pictures/about_tile.png");
    Picture2->setPixmap(tile);
    // Form_Load steps the tiles by this size; the fallback is only used when the tile is null, and
    // Form_Load tiles nothing then.
    Picture2->setGeometry(tile.isNull() ? PxRect(0, 0, 1500, 1500)
                                        : QRect(QPoint(0, 0), tile.size()));
    Picture2->hide();

    // The black box that shows the credits; its client area (inside the sunken border) clips them.
    auto* box = new QFrame(this);
    box->setObjectName("piccast");
    box->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    box->setGeometry(PxRect(5280, 2520, 1575, 1695));
    QPalette black = box->palette();
    black.setColor(QPalette::Window, Qt::black);
    box->setPalette(black);
    box->setAutoFillBackground(true);
    piccast = box;
    piccastClient = new QWidget(box);
    piccastClient->setObjectName("piccastClient");
    // The client widget sits inside the sunken border, and a child is clipped to its parent, so
    // the moving credits never paint over the border.
    piccastClient->setGeometry(box->contentsRect());
    piccastClient->setPalette(black);
    piccastClient->setAutoFillBackground(true);

    cast = new QLabel(piccastClient);
    cast->setObjectName("cast");
    cast->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cast->setPixmap(QPixmap(":/pictures/about_cast.png"));
    cast->resize(Px(1500), Px(CastHeight));
    // Puts the credits at castTop_'s starting place before the first tick.
    placeCast();

    // Only the buttons take the focus: OK first, then System Info.
    for (QLabel* picture : {picIcon, Picture1, Picture2, cast}) {
        picture->setFocusPolicy(Qt::NoFocus);
    }
    setTabOrder(cmdOK, cmdSysInfo);
    cmdOK->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(TimerInterval);
    connect(Timer1, &QTimer::timeout, this, &frmAbout::Timer1_Timer);

    // Must run after setFixedSize, since the surface takes the window's size at this moment.
    Form_Load();
    Timer1->start();
}

frmAbout::~frmAbout() = default;

void frmAbout::Form_Load() {
    // Painted once and kept: paintEvent shows this surface whenever the window is uncovered.
    surface_ = QPixmap(size());
    // With a null tile the surface stays this plain colour.
    surface_.fill(palette().color(QPalette::Window));
    const QPixmap tile = Picture2->pixmap();
    if (tile.isNull()) {
        return;
    }
    QPainter p(&surface_);
    const int w = Picture2->width();
    const int h = Picture2->height();
    // A fixed grid of 4 rows by 5 columns, each tile at its own size with no scaling; any part of
    // the grid past the surface edge is clipped.
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 5; ++c) {
            p.drawPixmap((c - 1) * w, (r - 1) * h, tile);
        }
    }
}

void frmAbout::placeCast() {
    // castTop_ is kept in twips and turned into pixels on each move.
    cast->move(0, Px(castTop_));
}

void frmAbout::Timer1_Timer() {
    // Each tick raises the credits by CastStep twips. Once their bottom edge reaches the client's
    // top (castTop_ + CastHeight <= 0), they start again at CastRestartTop. For example, with
    // castTop_ at CastStep - CastHeight, the next tick makes the sum 0 and restarts them.
    castTop_ -= CastStep;
    if (castTop_ + CastHeight <= 0) {
        castTop_ = CastRestartTop;
    }
    placeCast();
}

void frmAbout::cmdOK_Click() {
    // done() hides the window and ends exec; with WA_DeleteOnClose set, it also deletes the
    // window.
    done(QDialog::Accepted);
}

void frmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

void frmAbout::StartSysInfo() {
    QString path;
    bool started = false;
    // First the PATH value under the MSINFO key, which holds the program's full path. Otherwise it
    // uses the MSINFO value under Shared Tools Location, a folder, but only if MSINFO32.EXE exists
    // there.
    if (GetKeyValue(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                    path)) {
        started = platform::StartProgram(path);
    } else if (GetKeyValue(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location",
                           "MSINFO", path) &&
               platform::FileExistsExact(path + "/MSINFO32.EXE")) {
        path += "/MSINFO32.EXE";
        started = platform::StartProgram(path);
    }
    // started stays false when neither lookup gives a path or the program fails to start.
    if (!started) {
        platform::dialogs().messageBox(this, SysInfoUnavailable, Title, platform::Icon::None,
                                       platform::Buttons::Ok, platform::Button::Ok);
    }
}

bool frmAbout::GetKeyValue(reg::HKEY KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal) {
    reg::HKEY hKey = 0;
    bool result = false;
    const QByteArray keyName = KeyName.toUtf8();
    const QByteArray valueName = SubKeyRef.toUtf8();
    // On any failure to open the key, KeyVal is cleared and the result is false.
    const bool opened = reg::RegOpenKeyExA(KeyRoot, keyName.constData(), 0, reg::KEY_ALL_ACCESS,
                                           &hKey) == reg::ERROR_SUCCESS;
    if (!opened) {
        KeyVal = QString();
    } else {
        // The value is read into a fixed 1024-byte buffer; size goes in as its capacity and is
        // passed on to ValueText with the query's result.
        unsigned char buffer[1024] = {};
        reg::DWORD size = sizeof buffer;
        reg::DWORD type = reg::REG_NONE;
        if (reg::RegQueryValueExA(hKey, valueName.constData(), nullptr, &type, buffer, &size) !=
            reg::ERROR_SUCCESS) {
            KeyVal = QString();
        } else {
            // A value of another type leaves KeyVal as it was.
            if (const std::optional<std::string> text = reg::ValueText(type, buffer, size)) {
                KeyVal = QString::fromStdString(*text);
            }
            // True whenever the query succeeded, even when ValueText gave no text and KeyVal kept
            // its old value.
            result = true;
        }
        // Closed only on the branch where the key was opened.
        reg::RegCloseKey(hKey);
    }
    return result;
}

void frmAbout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The stored surface comes first, then the frames; the child widgets paint over both.
    p.drawPixmap(0, 0, surface_);
    // The frames lie on the window's surface, under the pictures and buttons.
    const QRect aroundGroup = PxRect(120, 120, 5055, 5055);
    const QRect aroundPortrait = PxRect(5280, 120, 1575, 2295);
    // Each white line is drawn before the black one of the same frame, so the black lies on top
    // and the white shows beside it.
    drawFrame(p, aroundGroup, 3, Qt::white);    // Shape2
    drawFrame(p, aroundGroup, 2, Qt::black);    // Shape1
    drawFrame(p, aroundPortrait, 2, Qt::white); // Shape3
    drawFrame(p, aroundPortrait, 1, Qt::black); // Shape4
}

void frmAbout::keyPressEvent(QKeyEvent* event) {
    // Esc presses OK, the window's cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAbout::setVisible(bool visible) {
    // Centred only when a hidden window becomes visible, before it appears, so repeated
    // setVisible(true) calls don't move it.
    if (visible && !isVisible()) {
        platform::CentreOnOwner(this, true); // frame included
    }
    QDialog::setVisible(visible);
}

void frmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing puts the focus back on OK.
    cmdOK->setFocus();
}

} // namespace zobrak
