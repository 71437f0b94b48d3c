#include "platform/Dialogs.h"

#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace platform {

namespace {

Dialogs* installed = nullptr;

QWidget* ownerOrActive(QWidget* owner) {
    return owner ? owner : QApplication::activeWindow();
}

// A caption shown as it stands: Qt would drop the "[*]" placeholder of a modified window.
QString literalCaption(const QString& title) {
    QString t = title;
    return t.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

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
    QMessageBox box(ownerOrActive(owner));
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
    QInputDialog box(ownerOrActive(owner));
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
