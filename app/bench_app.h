#pragma once
// The whole bench put together: element model, exchange files, window object, timers and
// window. main() runs it; measurement programs and the scenario runner run the very same thing.

#include <QString>
#include <memory>

#include "app/form1.h"
#include "app/qt_event_pump.h"
#include "ui/element_model.h"

namespace tb {

class FormWindow;

class BenchApp {
public:
    // Creates the window object and runs Form_Load; exchange files live in `directory`.
    explicit BenchApp(const QString& directory);
    // The same, with every cycle's exchange going through `link` (which outlives the bench):
    // how tools look at, or stand between, what the bench and its controller exchange.
    explicit BenchApp(ControllerLink& link);
    ~BenchApp();

    Form1& form() { return form_; }
    ElementModel& model() { return model_; }
    FormWindow& window() { return *window_; }

    // Each tick of the sun's timer advances the sun this many ticks (a time-lapse; 1 as built).
    void setSunTicksPerTick(int ticks) { sunTicksPerTick_ = ticks; }

    // Shows the window and runs the prologue and the main loop until the window is closed.
    void run();

private:
    BenchApp(std::unique_ptr<ExchangeFiles> files, ControllerLink* link);
    void onTimer(TimerId);

    ElementModel model_;
    std::unique_ptr<ExchangeFiles> files_;
    QtEventPump pump_;
    Form1 form_;
    TimerBridge timers_;
    std::unique_ptr<FormWindow> window_;
    int sunTicksPerTick_ = 1;
};

}  // namespace tb
