#include "platform/Dialogs.h"

#include "platform/Design.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>

namespace platform {

namespace {

Dialogs* installed = nullptr;

// With no owner named, the modal window in front owns the box, else the active window. The
// modal one first: a window manager hands the activation back to it only a moment after the
// box before has gone.
QWidget* ownerOrActive(QWidget* owner) {
    if (owner != nullptr)
        return owner;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// A caption shown as it stands: Qt would drop the "[*]" placeholder of a modified window.
QString literalCaption(const QString& title) {
    QString t = title;
    return t.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

// How wide a box must be for the window manager to show its whole title: the title in the title
// bar's font (bold, as window managers draw it), beside the window's icon and up to three
// buttons, each about as wide as the bar is high, with a margin at both ends. No wider than
// the screen.
int TitleBarWidth(const QWidget* box) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int square = metrics.height() + 8;
    const int wanted = metrics.horizontalAdvance(box->windowTitle()) + 4 * square + 16;
    const QScreen* screen = box->screen();
    return screen != nullptr ? std::min(wanted, screen->availableGeometry().width()) : wanted;
}

// Makes the box's layout at least as wide as its title needs. Through the layout, because a
// message box works out its own size from it each time it is shown.
void WideEnoughForTitle(QWidget& box) {
    QLayout* layout = box.layout();
    if (layout == nullptr)
        return;
    const QMargins around = box.contentsMargins() + layout->contentsMargins();
    auto* strut = new QSpacerItem(TitleBarWidth(&box) - around.left() - around.right(), 0,
                                  QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addItem(strut, grid->rowCount(), 0, 1, grid->columnCount());
    else
        layout->addItem(strut);
}

// A box of the game: the program's icon whoever asks, wide enough for its title, Qt's record
// of its place kept true, and over the middle of the window that asks once its size is known.
template <typename Box> class GameBox final : public Box {
  public:
    explicit GameBox(QWidget* owner) : Box(owner) {
        this->setWindowIcon(ProgramIcon());
        KeepScreenPositionKnown(this);
    }

  protected:
    void showEvent(QShowEvent* e) override {
        // The layout is complete only now (an input box makes it as it is shown).
        WideEnoughForTitle(*this);
        Box::showEvent(e); // a message box takes its size from the layout here
        // An input box took its size before: again, for the wider layout (a prompt that no
        // longer wraps is a line lower).
        this->adjustSize();
        CentreOnOwner(this, /*framed=*/true);
    }
};

} // namespace

Dialogs& dialogs() {
    static QtDialogs real;
    return installed ? *installed : real;
}

void setDialogs(Dialogs* d) {
    installed = d;
}

Button QtDialogs::messageBox(QWidget* owner, const QString& text, const QString& title, Icon icon,
                             Buttons buttons, Button defaultButton) {
    GameBox<QMessageBox> box(ownerOrActive(owner));
    // Texts come from files and stored values: markup in them must never be read as rich
    // text, which would load any file an <img> names. Set before the text is.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(literalCaption(title));
    box.setIcon(icon == Icon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon);
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultButton == Button::Yes ? QMessageBox::Yes : QMessageBox::No);
        // Escape and the window's close button answer No, as on the Yes/No boxes of every
        // desktop.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    box.exec();
    if (buttons == Buttons::Ok)
        return Button::Ok;
    return box.clickedButton() == box.button(QMessageBox::Yes) ? Button::Yes : Button::No;
}

QString QtDialogs::inputBox(QWidget* owner, const QString& prompt, const QString& title,
                            const QString& defaultAnswer) {
    GameBox<QInputDialog> box(ownerOrActive(owner));
    box.setInputMode(QInputDialog::TextInput);
    // The dialog makes its label on the first setLabelText: make it empty, make it plain
    // text, and only then give it the prompt (see messageBox).
    box.setLabelText(QString());
    if (auto* label = box.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    box.setLabelText(prompt);
    box.setWindowTitle(literalCaption(title));
    box.setTextValue(defaultAnswer);
    if (box.exec() != QDialog::Accepted)
        return QString();
    return box.textValue();
}

QStringList toQtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        patterns.removeAll(QString());
        if (patterns.isEmpty())
            continue;
        out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
    }
    return out;
}

QString QtDialogs::openFile(QWidget* owner, const QString& filter, const QString& title,
                            const QString& fileName) {
    QFileDialog box(ownerOrActive(owner), title);
    box.setWindowIcon(ProgramIcon());
    box.setOption(QFileDialog::DontUseNativeDialog);
    // The combo box shows the game's own description; the pattern only filters.
    box.setOption(QFileDialog::HideNameFilterDetails);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = toQtNameFilters(filter);
    if (!filters.isEmpty())
        box.setNameFilters(filters);
    if (!fileName.isEmpty())
        box.selectFile(fileName);
    if (box.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = box.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace platform
