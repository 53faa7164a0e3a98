/*
 * Joins the model, one exchange link and one clock, and routes their timer ticks into the window
 * object. Ticks from either clock arrive in onTimer(), which also ends a wall-clock waitForTick()
 * through awaited_. Simulated time moves on only inside nextCycle() or waitForTick().
 */
#include "app/bench_app.h"

#include "ui/view/form_window.h"

namespace tb {

BenchApp::BenchApp(const QString& directory)
    : BenchApp(std::make_unique<ExchangeFiles>(directory.toStdString()), nullptr, BenchClock::Real) {}

BenchApp::BenchApp(ControllerLink& link, BenchClock clock) : BenchApp(nullptr, &link, clock) {}

// files_ is declared before form_, so *files_ already exists here when no link was given.
BenchApp::BenchApp(std::unique_ptr<ExchangeFiles> files, ControllerLink* link, BenchClock clock)
    : files_(std::move(files)), form_(model_, link ? *link : *files_, pump_) {
    const auto onTick = [this](TimerId t) { onTimer(t); };
    if (clock == BenchClock::Real) timers_.emplace(model_, onTick);
    else simulated_.emplace(model_, onTick);
    // The clock already observes the model, so timer changes made while loading reach it.
    form_.Form_Load();
    window_ = std::make_unique<FormWindow>(
        model_, [this](float x, float y) { form_.Form_DragDrop(x, y); }, [this] { form_.Form_Unload(); });
}

BenchApp::~BenchApp() = default;

void BenchApp::onTimer(TimerId t) {
    const int repeats = t == TimerId::TimSun ? sunTicksPerTick_ : 1;
    for (int i = 0; i < repeats; ++i) form_.timerTick(t);
    if (awaited_ == t) awaited_.reset();
}

bool BenchApp::waitForTick(TimerId timer) {
    if (simulated_) return simulated_->runUntilTick(timer);
    if (!model_.timer(timer).enabled) return false;
    awaited_ = timer;
    while (awaited_ && form_.state().Running) pump_.processEvents();
    // Still set means the window closed before the tick.
    const bool ticked = !awaited_;
    awaited_.reset();
    return ticked;
}

bool BenchApp::nextCycle() { return simulated_ && simulated_->runUntilTick(TimerId::Tim); }

void BenchApp::run() {
    window_->show();
    form_.Form_Activate();
}

}  // namespace tb
