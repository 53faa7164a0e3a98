#pragma once
// The model's timers on a clock of their own: simulated milliseconds that pass only when asked,
// so that a run is as fast as its controller and the same on every machine. The rules follow
// the window's real timers: a timer that is enabled, or whose interval changes while it runs,
// starts counting from that moment; a running timer ticks once every interval.

#include <array>
#include <cstdint>
#include <functional>

#include "ui/element_model.h"

namespace tb {

class SimulatedTimers final : public ModelObserver {
public:
    SimulatedTimers(ElementModel& model, std::function<void(TimerId)> onTick);
    ~SimulatedTimers() override;
    SimulatedTimers(const SimulatedTimers&) = delete;
    SimulatedTimers& operator=(const SimulatedTimers&) = delete;

    // Moves the clock on to the next tick of `until` and runs every tick due on the way, that
    // one last. Ticks due at the same millisecond run in the timers' order (TimSun, TimAnem,
    // Tim). A tick may change any timer; the change counts from the tick's time. False, with the
    // clock left where it is, when `until` is not running; false as well when a tick on the way
    // stops it.
    bool runUntilTick(TimerId until);

    // Milliseconds since the timers were put on this clock.
    std::int64_t now() const { return now_; }

    void timerChanged(TimerId) override;

private:
    // An interval below one millisecond counts as one, so that time always moves on.
    static std::int64_t period(const Timer& t) { return t.interval < 1 ? 1 : t.interval; }

    ElementModel& model_;
    std::function<void(TimerId)> onTick_;
    std::array<std::int64_t, kTimerCount> due_{};  // of the running timers
    std::int64_t now_ = 0;
};

}  // namespace tb
