#pragma once
// What a run shows of itself while it goes, for whoever watches it: a panel beside its window, a
// progress line on a terminal. Told after every cycle, so whatever it does then must be cheap.

#include <cstddef>
#include <limits>
#include <string_view>

class QWidget;

namespace tb::run {

// How far a run has come, after a cycle and its steps.
struct RunProgress {
    std::size_t step = 0;     // the step being worked on, from 0; the number of steps once all are done
    double time = 0;          // seconds since the first cycle began
    double error = 0;         // the cycle's tracking error, px
    std::string_view faults;  // the faults acting in the cycle, as the trace writes them; empty: none
    double stepStarted = std::numeric_limits<double>::quiet_NaN();  // when the step began; NaN: in this cycle
    bool shaded = false, night = false, wind = false;  // the cycle's flags, as its conditions read them
};

class RunWatcher {
public:
    virtual ~RunWatcher() = default;
    // Each window of the run, right after it is shown: a bench started afresh brings a new one.
    virtual void benchShown(QWidget& window) { (void)window; }
    virtual void cycleDone(const RunProgress& progress) = 0;
};

}  // namespace tb::run
