#include "runner/run/window_painting.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace tb::run {

namespace {

// Keeps a window from painting itself at all: neither the repaints that its changes ask for nor
// the first one, when the window system shows it. A picture of the window is painted apart from
// both, and is not held.
class RepaintHold final : public QObject {
public:
    // Once the window is shown: the window system's answer, the expose, comes from the event loop.
    explicit RepaintHold(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
        window.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_) return event->type() == QEvent::UpdateRequest;
        return event->type() == QEvent::Expose;
    }

private:
    QWidget& window_;
};

}  // namespace

WindowPainting::Policy WindowPainting::forRun(bool shown, RunClock clock) {
    if (!shown) return Policy::ForPicturesOnly;
    return clock == RunClock::Lockstep ? Policy::AtAPace : Policy::AsTheBench;
}

void WindowPainting::attach(QWidget& window) {
    switch (policy_) {
        case Policy::ForPicturesOnly: new RepaintHold(window); break;
        case Policy::AtAPace: throttle_ = new RepaintThrottle(window, kShownRepaintInterval); break;
        case Policy::AsTheBench: break;
    }
}

void WindowPainting::afterCycle() {
    if (!throttle_ || (sinceTurn_.isValid() && sinceTurn_.elapsed() < kShownRepaintInterval.count())) return;
    sinceTurn_.start();
    QCoreApplication::processEvents();
    throttle_->paintIfDue();  // one put off and not asked for again
}

}  // namespace tb::run
