#include "runner/run/repaint_throttle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace tb::run {

RepaintThrottle::RepaintThrottle(QWidget& window, std::chrono::milliseconds interval)
    : QObject(&window), window_(window), interval_(interval) {
    putOff_.setSingleShot(true);
    putOff_.setTimerType(Qt::PreciseTimer);  // a coarse timer may run out a little early
    connect(&putOff_, &QTimer::timeout, this, [this] {
        if (due()) paintIfDue();
        else putOff_.start(untilDue());
    });
    window_.installEventFilter(this);
}

// Qt asks a window to repaint what has changed with an update request; the window's changes wait
// in Qt until one goes through.
bool RepaintThrottle::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || event->type() != QEvent::UpdateRequest || passing_) return false;
    if (due()) {
        sincePaint_.start();
        owed_ = false;
        return false;
    }
    owed_ = true;
    if (!putOff_.isActive()) putOff_.start(untilDue());
    return true;
}

void RepaintThrottle::paintIfDue() {
    if (owed_ && due()) paintNow();
}

void RepaintThrottle::paintNow() {
    owed_ = false;
    putOff_.stop();
    sincePaint_.start();
    passing_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window_, &request);
    passing_ = false;
}

}  // namespace tb::run
