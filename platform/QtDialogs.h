#pragma once
// The real dialogs: QMessageBox, QInputDialog and QFileDialog, modal and owned by the window
// that asks (the modal window in front, else the active window, when the caller names none).

#include "platform/Dialogs.h"

#include <QStringList>

namespace platform {

class QtDialogs final : public Dialogs {
  public:
    Button messageBox(QWidget* owner, const QString& text, const QString& title, Icon icon,
                      Buttons buttons, Button defaultButton) override;
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& defaultAnswer) override;
    QString openFile(QWidget* owner, const QString& filter, const QString& title,
                     const QString& fileName) override;
};

// Turns the game's filter text, "description|pattern|" pairs such as
// "Map file (*.map) |*.map|", into Qt name filters ("Map file (*.map)  (*.map)"). Patterns
// separated by ";" become Qt's blank-separated list. A trailing description without a pattern
// is dropped.
QStringList toQtNameFilters(const QString& filter);

} // namespace platform
