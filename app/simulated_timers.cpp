/*
 * Plays the model's timers on a counter that jumps from one due time to the next. runUntilTick()
 * takes the earliest entry in due_, and timerChanged() recounts an entry from now_.
 */
#include "app/simulated_timers.h"

namespace tb {

SimulatedTimers::SimulatedTimers(ElementModel& model, std::function<void(TimerId)> onTick)
    : model_(model), onTick_(std::move(onTick)) {
    for (int i = 0; i < kTimerCount; ++i) timerChanged(static_cast<TimerId>(i));
    model_.addObserver(this);
}

SimulatedTimers::~SimulatedTimers() { model_.removeObserver(this); }

void SimulatedTimers::timerChanged(TimerId id) {
    const Timer& t = model_.timer(id);
    if (t.enabled) due_[static_cast<int>(id)] = now_ + period(t);
}

bool SimulatedTimers::runUntilTick(TimerId until) {
    if (!model_.timer(until).enabled) return false;
    for (;;) {
        int next = -1;
        // Strictly less, so on equal due times the lower timer number goes first.
        for (int i = 0; i < kTimerCount; ++i)
            if (model_.timer(static_cast<TimerId>(i)).enabled && (next < 0 || due_[i] < due_[next])) next = i;
        // `until` runs, so some timer does.
        const auto id = static_cast<TimerId>(next);
        now_ = due_[next];
        // Set before the handler runs, so a change made there wins: at 100 with period 10 this
        // gives 110, and a new interval of 50 then makes it 150.
        due_[next] = now_ + period(model_.timer(id));
        onTick_(id);
        if (id == until) return true;
        if (!model_.timer(until).enabled) return false;
    }
}

}  // namespace tb
