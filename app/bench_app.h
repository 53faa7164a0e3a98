#pragma once
// The whole bench put together: element model, exchange files, window object, timers and
// window. main() runs it; measurement programs run the very same thing.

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
    ~BenchApp();

    Form1& form() { return form_; }
    ElementModel& model() { return model_; }
    FormWindow& window() { return *window_; }

    // Shows the window and runs the prologue and the main loop until the window is closed.
    void run();

private:
    ElementModel model_;
    ExchangeFiles files_;
    QtEventPump pump_;
    Form1 form_;
    TimerBridge timers_;
    std::unique_ptr<FormWindow> window_;
};

}  // namespace tb
