#pragma once
// The main loop's wait on Qt's event queue, and the Qt timers behind the model's timers.

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>

#include "app/event_pump.h"
#include "ui/element_model.h"

namespace tb {

// Sleeps in the event dispatcher until something arrives: no polling, no spinning.
class QtEventPump final : public EventPump {
public:
    void processEvents() override;
};

// Runs one QTimer per model timer and follows the model's interval and enabled state.
class TimerBridge final : public ModelObserver {
public:
    TimerBridge(ElementModel& model, std::function<void(TimerId)> onTick);
    ~TimerBridge() override;
    void timerChanged(TimerId) override;

private:
    ElementModel& model_;
    std::array<QTimer, kTimerCount> timers_;
};

}  // namespace tb
