/*
 * Walks the steps once in order, carrying the period in force, and adds up the steps that have a
 * length, so a speed step affects only the cycle counts after it.
 */
#include "runner/scenario/simulated_length.h"

#include "ui/window_limits.h"

namespace tb::run {

double longestSimulatedSeconds(const Scenario& scenario) {
    int periodMs = scenario.start.speed.value_or(kStartSpeed);
    double seconds = 0;
    for (const Step& step : scenario.steps) {
        switch (step.kind) {
            case StepKind::WaitUntil:
            case StepKind::ExpectFor:
            case StepKind::Delay:
                // With a period of 100, 50 cycles add 50 * 100 / 1000 = 5 s.
                seconds += step.duration.inCycles ? static_cast<double>(step.duration.cycles) * periodMs / 1000
                                                  : step.duration.seconds;
                break;
            case StepKind::Speed:
                periodMs = step.speed;
                break;
            default:
                break;
        }
    }
    return seconds;
}

}  // namespace tb::run
