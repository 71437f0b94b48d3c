#pragma once
// Where the credits of every about window stand as it is shown: read in its show event, which
// comes before its modal loop can run the credits timer, however slow the machine.

#include "windows/frmAbout.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <vector>

class CastAtShow : public QObject {
  public:
    CastAtShow() { qApp->installEventFilter(this); }
    ~CastAtShow() override { qApp->removeEventFilter(this); }
    std::vector<int> tops;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            if (auto* about = qobject_cast<zobrak::frmAbout*>(o)) {
                tops.push_back(about->castTop());
            }
        }
        return false;
    }
};
