#include "windows/Form3.h"

#include "audio/modDXMusic.h"
#include "platform/Design.h"
#include "platform/Dialogs.h"
#include "platform/GameSettings.h"
#include "topten/modHiScores.h"
#include "windows/MainWindowLink.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace zobrak {

namespace {

using platform::Px;
using platform::PxRect;

// Coloured text on black. A check box keeps the platform's white box with its dark tick;
// only its caption and its background take the colours.
void colour(QWidget* w, const QColor& text, bool wholeControl = true) {
    QPalette p = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::ButtonText})
        p.setColor(role, text);
    for (auto role : {QPalette::Window, QPalette::Button})
        p.setColor(role, Qt::black);
    if (wholeControl) {
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Base, Qt::black);
    }
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The three check boxes stand in one column; `top` in twips.
QCheckBox* checkBox(QWidget* parent, const QString& caption, bool ticked, const QColor& text,
                    int top) {
    auto* c = new QCheckBox(caption, parent);
    c->setGeometry(PxRect(2640, top, 1215, 255));
    c->setFont(platform::DesignFont(11, true));
    colour(c, text, /*wholeControl=*/false);
    c->setChecked(ticked);
    return c;
}

const QColor cyan(0, 255, 255);
const QColor green(0, 255, 0);
const QColor red(255, 0, 0);

} // namespace

Form3::Form3(MainWindowLink& link, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), link_(link),
      background_(QStringLiteral(":/pictures/options_background.png")) {
    setWindowTitle(QStringLiteral("Form3"));
    platform::NoIcon(this);
    platform::KeepScreenPositionKnown(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setFixedSize(Px(4500), Px(3765));

    SoundCheck = checkBox(this, QStringLiteral("Turn On"), true, cyan, 1080);
    MusicCheck = checkBox(this, QStringLiteral("Turn On"), true, cyan, 1440);

    vollbl = new QLabel(this);
    vollbl->move(Px(2160), Px(1920));
    vollbl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    vollbl->setIndent(0); // the text starts at the border, as in the design
    colour(vollbl, Qt::white);
    setVollblCaption(QStringLiteral("60"));

    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setGeometry(PxRect(2640, 1920, 1815, 255));
    Slider1->setRange(0, 100);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(10);
    Slider1->setTickInterval(10);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setValue(60);
    Slider1->setAutoFillBackground(true);

    Combo1 = new QComboBox(this);
    Combo1->setGeometry(PxRect(2640, 2280, 1335, 315));
    Combo1->setFont(platform::DesignFont(11, true));
    colour(Combo1, green);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert); // typed text never becomes an entry
    Combo1->setCompleter(nullptr);                // nor is it completed into one
    // Nor does leaving the text field (Enter, Tab, a click elsewhere) turn text that names an
    // entry into a choice of it: only picking an entry chooses one.
    disconnect(Combo1->lineEdit(), &QLineEdit::editingFinished, Combo1, nullptr);
    Combo1->addItems({QStringLiteral("Jazz"), QStringLiteral("Tapping"), QStringLiteral("Jazz 2"),
                      QStringLiteral("Samba"), QStringLiteral("Classic"),
                      QStringLiteral("X-files")});
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QStringLiteral("Combo1"));

    Command1 = new QPushButton(QStringLiteral("&Do it !!"), this);
    Command1->setGeometry(PxRect(2640, 2640, 1095, 375));
    Command1->setFont(platform::DesignFont(11, false));

    HotstuffCheck = checkBox(this, QStringLiteral("No please"), false, red, 3120);

    Label1 = new QLabel(QStringLiteral("(Human  Only)"), this);
    Label1->move(Px(120), Px(3480));
    Label1->setFont(platform::DesignFont(13, true));
    colour(Label1, red);
    Label1->adjustSize();

    Command2 = new QPushButton(this);
    Command2->setGeometry(PxRect(3960, 3240, 495, 495));
    QIcon tick;
    tick.addFile(QStringLiteral(":/pictures/checkmark.png"), QSize(32, 32));
    tick.addFile(QStringLiteral(":/pictures/checkmark16.png"), QSize(16, 16));
    Command2->setIcon(tick);
    Command2->setIconSize(QSize(24, 24));

    // Enter presses the button that holds the focus, and nothing else: there is no default
    // button to fall back on (see keyPressEvent).
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);
    vollbl->setFocusPolicy(Qt::NoFocus);
    Label1->setFocusPolicy(Qt::NoFocus);

    setTabOrder(Command1, HotstuffCheck);
    setTabOrder(HotstuffCheck, Combo1);
    setTabOrder(Combo1, Slider1);
    setTabOrder(Slider1, MusicCheck);
    setTabOrder(MusicCheck, SoundCheck);
    setTabOrder(SoundCheck, Command2);
    Command1->setFocus();

    // The handlers run whenever a value changes, by the player or by the program.
    connect(SoundCheck, &QCheckBox::toggled, this, &Form3::SoundCheck_Click);
    connect(MusicCheck, &QCheckBox::toggled, this, &Form3::MusicCheck_Click);
    connect(HotstuffCheck, &QCheckBox::toggled, this, &Form3::HotstuffCheck_Click);
    connect(Slider1, &QSlider::valueChanged, this, &Form3::Slider1_Change);
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) // typing over the text leaves no entry chosen, which is no choice
            Combo1_Click();
    });
    connect(Combo1->lineEdit(), &QLineEdit::textEdited, this, &Form3::comboTextEdited);
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form3::Command2_Click);
}

Form3::~Form3() = default;

void Form3::setVollblCaption(const QString& caption) {
    // The label sizes itself to its text within the design's box (315 x 300 twips), so that it
    // never runs under the slider: a caption too wide for it (" 100") is shown smaller.
    constexpr int BoxWidth = Px(315), BoxHeight = Px(300), SmallestPixels = 6;
    vollbl->setText(caption);
    QFont font = platform::DesignFont(13, true);
    for (;;) {
        vollbl->setFont(font);
        const QSize wanted = vollbl->sizeHint();
        if ((wanted.width() <= BoxWidth && wanted.height() <= BoxHeight) ||
            font.pixelSize() <= SmallestPixels)
            break;
        font.setPixelSize(font.pixelSize() - 1);
    }
    vollbl->adjustSize();
}

void Form3::showEvent(QShowEvent* e) {
    platform::CentreOnOwner(this, false);
    QDialog::showEvent(e);
}

void Form3::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawPixmap(0, 0, background_);
}

void Form3::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        return;
    case Qt::Key_Escape:
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void Form3::closeEvent(QCloseEvent* e) {
    if (!unloading_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void Form3::reject() {
    if (unloading_)
        QDialog::reject();
}

void Form3::unload() {
    unloading_ = true;
    done(QDialog::Accepted);
}

// --- handlers ---------------------------------------------------------------------------

void Form3::SoundCheck_Click() {
    emit handlerStarted(QStringLiteral("SoundCheck_Click"));
    if (SoundCheck->isChecked()) {
        SoundCheck->setText(QStringLiteral("Turn On"));
        modDXMusic::SoundOn = -1;
    } else {
        SoundCheck->setText(QStringLiteral("Damn Off"));
        modDXMusic::SoundOn = 0;
    }
}

void Form3::MusicCheck_Click() {
    emit handlerStarted(QStringLiteral("MusicCheck_Click"));
    if (!MusicCheck->isChecked()) {
        MusicCheck->setText(QStringLiteral("Damn Off"));
        modDXMusic::StopMusic();
        modDXMusic::MusicOn = false;
    } else {
        // No load here: the piece loaded last starts again from its beginning.
        MusicCheck->setText(QStringLiteral("Turn On"));
        modDXMusic::InitMusic();
        modDXMusic::SetMusicVolume(modDXMusic::Volume);
        modDXMusic::PlayMusic();
        modDXMusic::MusicOn = true;
    }
}

void Form3::Slider1_Change() {
    emit handlerStarted(QStringLiteral("Slider1_Change"));
    setVollblCaption(QString::number(Slider1->value()));
    modDXMusic::Volume = static_cast<int16_t>(Slider1->value());
    // The engine follows the slider whether or not music is on.
    modDXMusic::SetMusicVolume(modDXMusic::Volume);
}

void Form3::Combo1_Click() {
    emit handlerStarted(QStringLiteral("Combo1_Click"));
    if (!modDXMusic::MusicOn)
        return; // the choice waits for OK
    const int index = Combo1->currentIndex();
    if (index == link_.PilihMusik())
        return;
    StartAfreshWithPiece(index);
    modDXMusic::SetMusicVolume(modDXMusic::Volume);
    modDXMusic::PlayMusic();
}

void Form3::StartAfreshWithPiece(int index) {
    modDXMusic::InitMusic();
    if (index >= 0 && index <= 5) {
        modDXMusic::LoadMusic(static_cast<uint8_t>(index));
        link_.setPilihMusik(static_cast<int16_t>(index));
    }
}

void Form3::Command1_Click() {
    emit handlerStarted(QStringLiteral("Command1_Click"));
    const QString answer = platform::dialogs().inputBox(
        this, QStringLiteral("Please insert the Key Number !!"),
        QStringLiteral("Warning, somebody will angry if you clear the board.."), QString());
    if (answer.toLower() == ClearBoardPhrase()) {
        modHiScores::ClearTopTen();
        return;
    }
    platform::dialogs().messageBox(
        this, QStringLiteral("Don't insert your girlfriend phone number !"),
        QStringLiteral("Wrong number, idiot !!"), platform::Icon::Critical, platform::Buttons::Ok,
        platform::Button::Ok);
}

void Form3::HotstuffCheck_Click() {
    emit handlerStarted(QStringLiteral("HotstuffCheck_Click"));
    HotstuffCheck->setText(HotstuffCheck->isChecked() ? QStringLiteral("Yeahh")
                                                      : QStringLiteral("No please"));
    if (link_.Hot() != 0)
        return; // once unlocked, the box ticks and unticks without a question
    if (!HotstuffCheck->isChecked())
        return;
    const QString answer =
        platform::dialogs().inputBox(this, QStringLiteral("Who's my girlfriend !!"),
                                     QStringLiteral("This is not free"), QString());
    if (answer.toLower() == HotstuffPhrase()) {
        link_.setHot(-1);
        HotstuffCheck->setText(QStringLiteral("Yeahh"));
        return;
    }
    HotstuffCheck->setChecked(false); // runs this handler again, nested
    HotstuffCheck->setText(QStringLiteral("No please"));
}

void Form3::Command2_Click() {
    emit handlerStarted(QStringLiteral("Command2_Click"));
    modDXMusic::SoundOn = SoundCheck->isChecked() ? -1 : 0;
    modDXMusic::MusicOn = MusicCheck->isChecked();
    link_.setHot(HotstuffCheck->isChecked() ? -1 : 0);
    modDXMusic::Volume = static_cast<int16_t>(Slider1->value());
    if (modDXMusic::MusicOn) {
        const int index = Combo1->currentIndex();
        if (index != link_.PilihMusik()) {
            StartAfreshWithPiece(index);
        }
        modDXMusic::SetMusicVolume(modDXMusic::Volume);
        modDXMusic::PlayMusic();
    } else {
        modDXMusic::StopMusic();
    }
    unload();
}

void Form3::comboTextEdited(const QString& text) {
    // Typing over the list's text leaves no entry chosen; keep what was typed.
    if (Combo1->currentIndex() == -1)
        return;
    QLineEdit* edit = Combo1->lineEdit();
    const int cursor = edit->cursorPosition();
    Combo1->setCurrentIndex(-1);
    edit->setText(text);
    edit->setCursorPosition(cursor);
}

// --- the Option button ------------------------------------------------------------------

void FillOptions(Form3& form, MainWindowLink& link) {
    // Each value that differs from the design runs its handler; none of them changes a
    // setting or the music, since each only shows what is already so.
    form.SoundCheck->setChecked(modDXMusic::SoundOn != 0);
    form.MusicCheck->setChecked(modDXMusic::MusicOn);
    form.HotstuffCheck->setChecked(link.Hot() != 0);
    form.Slider1->setValue(modDXMusic::Volume);
    form.Combo1->setCurrentIndex(link.PilihMusik());
    form.setVollblCaption(QLatin1Char(' ') + QString::number(modDXMusic::Volume));
}

void ShowOptions(QWidget* owner, MainWindowLink& link) {
    auto* form = new Form3(link, owner);
    FillOptions(*form, link);
    form->exec(); // deletes itself when OK closes it
}

} // namespace zobrak
