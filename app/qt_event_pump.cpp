/*
 * Lets the main loop sleep on Qt's event queue and mirrors each model timer in a QTimer. The
 * bridge copies the model's settings once, then follows changes as an observer until it is
 * destroyed.
 */
#include "app/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace tb {

void QtEventPump::processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

TimerBridge::TimerBridge(ElementModel& model, std::function<void(TimerId)> onTick) : model_(model) {
    for (int i = 0; i < kTimerCount; ++i) {
        const auto id = static_cast<TimerId>(i);
        QTimer& t = timers_[i];
        // Millisecond accuracy: a 10 ms pace must give about 100 cycles a second.
        t.setTimerType(Qt::PreciseTimer);
        QObject::connect(&t, &QTimer::timeout, [onTick, id] { onTick(id); });
        timerChanged(id);
    }
    model_.addObserver(this);
}

TimerBridge::~TimerBridge() { model_.removeObserver(this); }

void TimerBridge::timerChanged(TimerId id) {
    const Timer& wanted = model_.timer(id);
    QTimer& t = timers_[static_cast<int>(id)];
    // Setting the interval of an active QTimer restarts its count, so an unchanged value is
    // skipped; repeated notifications would otherwise keep pushing the tick back.
    if (t.interval() != wanted.interval) t.setInterval(wanted.interval);
    if (wanted.enabled && !t.isActive()) t.start();
    if (!wanted.enabled && t.isActive()) t.stop();
}

}  // namespace tb
