#include "game/Form1.h"

#include "audio/AudioDevice.h"
#include "audio/Module1.h"
#include "audio/modDXMusic.h"
#include "core/MapFile.h"
#include "platform/Design.h"
#include "platform/Dialogs.h"
#include "platform/ExactFile.h"
#include "topten/Form2.h"
#include "topten/modHiScores.h"
#include "windows/Form3.h"
#include "windows/Form4.h"
#include "windows/frmAbout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <cstdlib>

namespace zobrak {

namespace {

using platform::Px;

QLabel* MakeLabel(QWidget* parent, const QString& text, const QFont& font, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->move(x, y);
    l->adjustSize();
    // Moves over a label neither highlight nor clear a menu button.
    l->setAttribute(Qt::WA_NoMousePropagation);
    return l;
}

struct ButtonDesign {
    int left, top, width, height;
    const char* toolTip;
};
constexpr ButtonDesign Buttons[Form1::ButtonCount] = {
    {6240, 1560, 2070, 795, "Let's get it on.."},
    {6240, 2520, 2070, 795, "Tune up this game"},
    {6240, 3480, 2070, 795, "List of the most stupid people in the graveyard"},
    {6240, 4440, 2070, 795, "Who am I"},
    {6240, 5400, 2070, 795, "Out to stable (your home)"},
    {4920, 120, 1290, 585, "Undo step"},
};

} // namespace

Form1::Form1(const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      game_(*this), programFolder_(programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                           : programFolder) {
    setWindowTitle(QStringLiteral("Zobrak"));
    setFixedSize(Px(8490), Px(7560));
    setFont(platform::DesignFont(11, true));
    setMouseTracking(true);
    setWindowIcon(platform::ProgramIcon());
    background_ = ResourcePicture(QStringLiteral("main_background"));

    for (int n = 1; n <= 100; ++n) {
        auto* cell = new QLabel(this);
        cell->setGeometry(Px(120 + 600 * ((n - 1) % 10)), Px(1080 + 600 * ((n - 1) / 10)), Px(600),
                          Px(600));
        cell->setPixmap(PIC[Floor]);
        // A move over a cell is passed on to the window, which hands it to Image1_MouseMove.
        cell->setMouseTracking(true);
        Image1[n] = cell;
    }

    Shape2 = new QFrame(this);
    Shape2->setGeometry(Px(6360), Px(120), Px(735), Px(315));
    Shape2->setAutoFillBackground(true);
    QPalette black = Shape2->palette();
    black.setColor(QPalette::Window, Qt::black);
    Shape2->setPalette(black);
    Shape2->setAttribute(Qt::WA_NoMousePropagation);

    Label2 = new QLabel(QStringLiteral("MAP"), this);
    Label2->setGeometry(Px(6360), Px(120), Px(735), Px(375));
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setFont(platform::DesignFont(16, true));
    QPalette white = Label2->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label2->setPalette(white);
    Label2->setAttribute(Qt::WA_NoMousePropagation);

    Combo1 = new Form1MapList(this);
    Combo1->setGeometry(Px(7080), Px(120), Px(1335), Px(315));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->lineEdit()->setReadOnly(true);
    for (const BuiltInMap& map : BuiltInMaps) {
        Combo1->addItem(QString::fromLatin1(map.name));
    }
    Combo1->addItem(QStringLiteral("Other..."));
    Combo1->setMaxVisibleItems(OtherMapIndex + 1);
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QStringLiteral("Combo1"));
    Combo1->setAttribute(Qt::WA_NoMousePropagation);
    Combo1->setFocusPolicy(Qt::StrongFocus);
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    // "Other..." picked while it is shown opens the dialog again; another entry picked again
    // changes nothing.
    connect(Combo1, &Form1MapList::ChosenAgain, this, [this](int index) {
        if (index == OtherMapIndex) {
            Combo1_Click();
        }
    });

    Text1 = new Form1FocusHolder(this);
    Text1->setGeometry(Px(8520), Px(840), Px(735), Px(375));
    Text1->setText(QStringLiteral("Text1"));
    connect(Text1, &Form1FocusHolder::KeyDown, this,
            [this](int16_t KeyCode, int16_t Shift) { Text1_KeyDown(KeyCode, Shift); });
    setTabOrder(Combo1, Text1);

    Label1 = MakeLabel(this, QStringLiteral("Time :"), platform::DesignFont(13, true), Px(4320),
                       Px(840));
    timelbl = MakeLabel(this, QStringLiteral("00:00:00"), platform::DesignFont(13, true), Px(5040),
                        Px(840));
    QPalette yellow = timelbl->palette();
    yellow.setColor(QPalette::WindowText, QColor(255, 255, 0));
    timelbl->setPalette(yellow);
    commentlbl = MakeLabel(this, QStringLiteral("Welcome to Zobrak..."),
                           platform::DesignFont(13, true), Px(120), Px(7200));
    QPalette blue = commentlbl->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    commentlbl->setPalette(blue);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { game_.Timer1_Timer(); });
    Timer2 = new QTimer(this);
    Timer2->setInterval(5000);
    connect(Timer2, &QTimer::timeout, this, [this] { game_.Timer2_Timer(); });

    for (int16_t k = 0; k < ButtonCount; ++k) {
        auto* b = new Form1Button(k, this);
        const ButtonDesign& d = Buttons[k];
        b->setGeometry(Px(d.left), Px(d.top), Px(d.width), Px(d.height));
        b->setToolTip(QString::fromLatin1(d.toolTip));
        b->setPixmap(tombol1[k]);
        connect(b, &Form1Button::MouseMove, this, [this](int16_t i) { tombol_MouseMove(i); });
        connect(b, &Form1Button::MouseDown, this, [this](int16_t i) { tombol_MouseDown(i); });
        connect(b, &Form1Button::MouseUp, this, [this](int16_t i) { tombol_MouseUp(i); });
        connect(b, &Form1Button::Click, this, [this](int16_t i) { tombol_Click(i); });
        tombol[k] = b;
    }

    Form_Load();

    // Centred on the screen when first shown, its title bar kept on it when it is too large
    // (a screen drawn at twice the size); the map list holds the focus.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(platform::FramePlace(size(), area, area));
    }
    Combo1->setFocus();
}

Form1::~Form1() {
    if (outputOpener_) {
        outputOpener_->wait(); // bounded: the open gives up after a few seconds
    }
}

void Form1::Form_Load() {
    game_.SetTaunts();
    hot_ = 0;
    modHiScores::LoadTopTenBoard();
    Combo1->setCurrentIndex(0); // runs Combo1_Click: "Map 1", Level 1
    HoverIndex = 1;
    game_.StepSound = 0;
    game_.Level = 1;

    // Taken as it is: a folder name may begin or end with a blank.
    QString folder = programFolder_;
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    folder += QStringLiteral("Musik/");
    modDXMusic::MusicFolder = QFile::encodeName(folder).toStdString();

    game_.GameOver = true;
    for (int k = 0; k < 6; ++k) {
        modDXMusic::MusicFiles[k] = "Music" + std::to_string(k) + ".mid";
    }

    // A music file counts only under its exact name, letter case included.
    for (int k = 0; k < 6; ++k) {
        const bool found =
            platform::FileExistsExact(folder + QString::fromStdString(modDXMusic::MusicFiles[k]));
        modDXMusic::SoundOn = found ? -1 : 0;
        modDXMusic::MusicOn = found;
        if (found) {
            break;
        }
    }

    if (modDXMusic::MusicOn) {
        modDXMusic::Volume = 70;
        pilihMusik_ = 1;
        // Starting the engine loads the SoundFont, which takes a while: the window is shown
        // first, and the music starts as soon as it is on the screen.
        musicStartPending_ = true;
    }
    game_.SetLevels();
}

void Form1::FinishMusicStart() {
    if (outputOpener_) {
        outputOpener_->wait();
    }
    StartMusic();
}

void Form1::StartMusic() {
    if (!musicStartPending_) {
        return;
    }
    musicStartPending_ = false;
    modDXMusic::InitMusic();
    modDXMusic::LoadMusic(1);
    modDXMusic::SetMusicVolume(modDXMusic::Volume);
    modDXMusic::PlayMusic();
}

void Form1::Form_Unload() {
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    musicStartPending_ = false;
    modDXMusic::CloseMusic();
    UnloadOtherWindows();
}

void Form1::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

void Form1::paintEvent(QPaintEvent*) {
    // Drawn once and unscaled from the top-left corner; its lowest rows lie below the window.
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
    // The picture is a pixel narrower than the window: its edge column goes on to the
    // window's edge, so no light seam shows beside the dark stone.
    const int edge = background_.width();
    if (edge > 0 && edge < width()) {
        p.drawPixmap(QRect(edge, 0, width() - edge, background_.height()), background_,
                     QRect(edge - 1, 0, 1, background_.height()));
    }
    if (laterPicturesPending_) {
        // The pictures the first paint does not show (cells 1 to 5, the highlighted and pressed
        // looks) are decoded right after it, ahead of the music's start; one asked for sooner
        // is decoded then.
        laterPicturesPending_ = false;
        QTimer::singleShot(0, this, [this] {
            PIC.DecodeAll();
            tombol2.DecodeAll();
            tombol3.DecodeAll();
        });
    }
    if (musicStartPending_ && !outputOpener_) {
        // Loading the audio libraries and opening the device take tens of milliseconds: a
        // thread does it while the window takes input, then the music starts here as before.
        // Claimed first, so that a sound before the thread runs does not open it here.
        zobrak::audio::ClaimOutputOpen();
        outputOpener_.reset(QThread::create([] { zobrak::audio::OpenClaimedOutput(); }));
        connect(outputOpener_.get(), &QThread::finished, this, [this] { StartMusic(); });
        outputOpener_->start();
    }
}

void Form1::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    // A board cell passes its moves on to the window: they are the cell's.
    const QWidget* under = childAt(e->position().toPoint());
    if (under != nullptr && std::find(Image1.begin() + 1, Image1.end(), under) != Image1.end()) {
        Image1_MouseMove();
    } else {
        Form_MouseMove();
    }
}

// ---- Map list and map file ----

void Form1::Combo1_Click() {
    const int index = Combo1->currentIndex();
    if (index < 0) {
        return;
    }
    game_.Level = static_cast<int16_t>(index + 1);
    if (index != OtherMapIndex) {
        return;
    }
    const QString chosen =
        platform::dialogs().openFile(this, QStringLiteral("Map file (*.map) |*.map|"),
                                     QStringLiteral("Buka file map..."), CommonDialog1_FileName);
    CommonDialog1_FileName = chosen;
    if (chosen.isEmpty()) {
        Combo1->setCurrentIndex(0);
    } else {
        LoadMapFile(chosen);
    }
}

void Form1::LoadMapFile(const QString& FileName) {
    std::string line;
    std::string reason;
    if (!ReadMapFile(QFile::encodeName(FileName).toStdString(), line, reason)) {
        // The chosen file is no map: say so and fall back to the first map. Levels(12) keeps
        // the map read before.
        game_.Level = FileLevel;
        platform::dialogs().messageBox(this,
                                       QStringLiteral("The map file \"%1\" cannot be read: %2.")
                                           .arg(FileName, QString::fromLocal8Bit(reason.c_str())),
                                       QStringLiteral("Buka file map..."), platform::Icon::Critical,
                                       platform::Buttons::Ok, platform::Button::Ok);
        Combo1->setCurrentIndex(0);
        return;
    }
    game_.Levels[FileLevel] = line;
    game_.Level = FileLevel;
}

// ---- Keys and the menu buttons ----

void Form1::RunAction(std::function<void()> action) {
    if (inAction_) {
        pendingActions_.push_back(std::move(action));
        return;
    }
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(inAction_);
    action();
    while (!pendingActions_.empty()) {
        std::function<void()> next = std::move(pendingActions_.front());
        pendingActions_.pop_front();
        next();
    }
}

void Form1::Text1_KeyDown(int16_t KeyCode, int16_t Shift) {
    RunAction([this, KeyCode, Shift] { game_.Form_KeyDown(KeyCode, Shift); });
}

void Form1::SetButtonLook(int16_t index, const QPixmap& look) {
    if (index >= 0 && index < ButtonCount) {
        tombol[index]->setPixmap(look);
    }
}

void Form1::tombol_MouseMove(int16_t Index) {
    if (Index == HoverIndex && HoverOn) {
        return;
    }
    HoverOn = true;
    SetButtonLook(HoverIndex, tombol1[HoverIndex]);
    HoverIndex = Index;
    SetButtonLook(Index, tombol2[Index]);
    if (SoundOn()) {
        PlaySound(HoverSound);
    }
}

void Form1::Form_MouseMove() {
    if (!HoverOn) {
        return;
    }
    SetButtonLook(HoverIndex, tombol1[HoverIndex]);
    HoverOn = false;
}

void Form1::tombol_MouseDown(int16_t Index) {
    SetButtonLook(Index, tombol3[Index]);
}

void Form1::tombol_MouseUp(int16_t Index) {
    SetButtonLook(Index, tombol2[Index]);
}

void Form1::tombol_Click(int16_t Index) {
    switch (Index) {
    case PlayButton:
        RunAction([this] { PlayClick(); });
        break;
    case OptionButton:
        RunAction([this] { OptionClick(); });
        break;
    case TopTenButton:
        RunAction([this] { TopTenClick(); });
        break;
    case AboutButton:
        RunAction([this] { AboutClick(); });
        break;
    case ExitButton:
        EndProgram();
        break;
    case UndoButton:
        RunAction([this] { game_.UndoMove(); });
        break;
    default:
        break;
    }
}

void Form1::PlayClick() {
    if (!game_.GameOver) {
        const MsgResult answer = MessageBox("Lu yakin mau ngulang ini game ??", "What's up DOG !!",
                                            MsgIcon::None, MsgButtons::YesNo);
        if (answer != MsgResult::Yes) {
            return;
        }
    }
    game_.StartLevel();
}

void Form1::EndProgram() {
    std::_Exit(0);
}

void Form1::GameWonWindows(int16_t total) {
    auto* win = new Form4(this); // a fresh window: the normal picture and the design caption
    if (Hot() != 0) {
        win->setPicture(win->Picture1->pixmap());
    }
    win->waktulbl->setText(timelbl->text());
    win->exec(); // a click on its background closes it
    modHiScores::LastTime = total;
    modHiScores::CheckTopTen();
    if (modHiScores::NewEntry != 0) {
        // Stored before the window shows it (the window only reads the board): a game ended
        // while it is up, by a log-out or a signal, keeps the record.
        modHiScores::SaveTopTen();
        (new Form2(this))->exec();
        modHiScores::NewEntry = 0;
    }
}

void Form1::OptionClick() {
    FinishMusicStart();
    ShowOptions(this, *this);
}

void Form1::TopTenClick() {
    modHiScores::LoadTopTenBoard();
    (new Form2(this))->exec();
}

void Form1::AboutClick() {
    ShowAbout(this);
}

namespace {
// The top-ten, options and win windows exist only while they are up; done() ends the modal
// loop of each and deletes it.
template <typename Window> void UnloadWindows(QWidget* owner) {
    for (Window* w : owner->findChildren<Window*>(Qt::FindDirectChildrenOnly)) {
        w->done(QDialog::Rejected);
    }
}
} // namespace

void Form1::UnloadOtherWindows() {
    UnloadWindows<Form2>(this);
    UnloadWindows<Form3>(this);
    UnloadWindows<Form4>(this);
    UnloadAbout();
}

// ---- What the rules core asks of the window ----

void Form1::DrawCell(int16_t n, int16_t code) {
    if (n >= 1 && n <= 100 && code >= Floor && code <= PieceOnTarget) {
        Image1[n]->setPixmap(PIC[code]);
    }
}

bool Form1::SoundOn() const {
    return modDXMusic::SoundOn != 0;
}

void Form1::PlaySound(int16_t soundId) {
    Module1::PlaySound(soundId);
}

MsgResult Form1::MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                            MsgButtons buttons) {
    const bool yesNo = buttons == MsgButtons::YesNo;
    const platform::Button b = platform::dialogs().messageBox(
        this, QString::fromStdString(text), QString::fromStdString(title),
        icon == MsgIcon::Critical ? platform::Icon::Critical : platform::Icon::None,
        yesNo ? platform::Buttons::YesNo : platform::Buttons::Ok,
        yesNo ? platform::Button::Yes : platform::Button::Ok);
    switch (b) {
    case platform::Button::Yes:
        return MsgResult::Yes;
    case platform::Button::No:
        return MsgResult::No;
    default:
        return MsgResult::Ok;
    }
}

void Form1::SetTimerEnabled(GameTimer timer, bool enabled) {
    QTimer* t = timer == GameTimer::Timer1 ? Timer1 : Timer2;
    if (enabled) {
        t->start();
    } else {
        t->stop();
    }
}

void Form1::FocusText1() {
    Text1->setFocus(Qt::OtherFocusReason);
}

void Form1::SetCaption(GameLabel label, const std::string& caption) {
    QLabel* l = label == GameLabel::timelbl ? timelbl : commentlbl;
    l->setText(QString::fromStdString(caption));
    l->adjustSize(); // sized to its text, growing from its left edge
}

void Form1::GameWon(int16_t total) {
    if (SoundOn()) {
        PlaySound(WinSound);
    }
    GameWonWindows(total);
}

} // namespace zobrak
