#include "runner/run/window_painting.h"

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

void WindowPainting::attach(QWidget& window) {
    switch (policy_) {
        case Policy::ForPicturesOnly: new RepaintHold(window); break;
        case Policy::AsTheBench: break;
    }
}

}  // namespace tb::run
