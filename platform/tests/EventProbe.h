#pragma once
// Proof that input reached a window, for tests that show a window stays up after it: seeing
// the event arrive and then handling whatever it queued does not depend on the machine's speed,
// where "still up after a few milliseconds" does.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <set>

namespace testprobe {

// Records the types of the events that the application delivers to `window` or its children.
class EventsReaching : public QObject {
  public:
    explicit EventsReaching(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~EventsReaching() override { qApp->removeEventFilter(this); }

    bool seen(QEvent::Type type) const { return seen_.count(type) > 0; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (window_ && w && (w == window_ || window_->isAncestorOf(w))) {
            seen_.insert(event->type());
        }
        return false;
    }

  private:
    QPointer<QWidget> window_;
    std::set<QEvent::Type> seen_;
};

// Hands out every event already queued, and those they queue in turn, without waiting for
// anything new.
inline void HandleQueuedEvents() {
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace testprobe
