#pragma once
// The whole bench put together: element model, exchange files, window object, timers and
// window. main() runs it; measurement programs and the scenario runner run the very same thing.

#include <QString>
#include <memory>
#include <optional>

#include "app/form1.h"
#include "app/qt_event_pump.h"
#include "app/simulated_timers.h"
#include "ui/element_model.h"

namespace tb {

class FormWindow;

// What the bench's timers count: the wall clock, through Qt's timers, or simulated
// milliseconds that pass only when a tool moves them on (nextCycle()).
enum class BenchClock { Real, Simulated };

class BenchApp {
public:
    // Creates the window object and runs Form_Load; exchange files live in `directory`.
    explicit BenchApp(const QString& directory);
    // The same, with every cycle's exchange going through `link` (which outlives the bench):
    // how tools look at, or stand between, what the bench and its controller exchange.
    explicit BenchApp(ControllerLink& link, BenchClock clock = BenchClock::Real);
    ~BenchApp();

    Form1& form() { return form_; }
    ElementModel& model() { return model_; }
    FormWindow& window() { return *window_; }

    // Each tick of the sun's timer advances the sun this many ticks (a time-lapse; 1 as built).
    void setSunTicksPerTick(int ticks) { sunTicksPerTick_ = ticks; }

    // Shows the window and runs the prologue and the main loop until the window is closed.
    void run();

    // On simulated time, instead of waitForTick(): moves the clock on to the pacing timer's
    // next tick, running the sun's and the anemometer's ticks due on the way. False when the
    // bench runs on the wall clock.
    bool nextCycle();
    // Waits for the next tick of `timer` as a user would, the other timers ticking on the way:
    // on simulated time the clock moves on to it. False when it is not running, or when the
    // window closes first.
    bool waitForTick(TimerId timer);
    // Simulated milliseconds since start-up; 0 on the wall clock.
    std::int64_t simulatedMs() const { return simulated_ ? simulated_->now() : 0; }

private:
    BenchApp(std::unique_ptr<ExchangeFiles> files, ControllerLink* link, BenchClock clock);
    void onTimer(TimerId);

    ElementModel model_;
    std::unique_ptr<ExchangeFiles> files_;
    QtEventPump pump_;
    Form1 form_;
    std::optional<TimerBridge> timers_;        // the wall clock
    std::optional<SimulatedTimers> simulated_; // or simulated time
    std::unique_ptr<FormWindow> window_;
    int sunTicksPerTick_ = 1;
    std::optional<TimerId> awaited_;  // by waitForTick() on the wall clock, until it ticks
};

}  // namespace tb
