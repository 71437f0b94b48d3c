#pragma once
// Message boxes, input boxes and the open-file dialog, reached through one seam so that
// tests can script the answers.

#include <QString>

class QWidget;

namespace platform {

enum class Icon { None, Critical };
enum class Buttons { Ok, YesNo };
enum class Button { Ok, Yes, No };

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Modal message box owned by `owner` (when null, the modal window in front, else the
    // active window).
    virtual Button messageBox(QWidget* owner, const QString& text, const QString& title, Icon icon,
                              Buttons buttons, Button defaultButton) = 0;
    // Modal input box; returns the text typed, empty on Cancel.
    virtual QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                             const QString& defaultAnswer) = 0;
    // Modal open-file dialog (never the native one). `filter` is in the game's
    // "description|pattern|" form. Returns the chosen path, empty when cancelled.
    virtual QString openFile(QWidget* owner, const QString& filter, const QString& title,
                             const QString& fileName) = 0;
};

// The dialogs the program uses: the real Qt ones unless a test installed its own.
Dialogs& dialogs();
// Installs `d` (not owned) in place of the real dialogs; nullptr brings the real ones back.
void setDialogs(Dialogs* d);

} // namespace platform
