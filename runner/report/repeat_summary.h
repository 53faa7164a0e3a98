#pragma once
// The runs of one scenario run several times (--repeat), taken together: how many passed, one
// verdict for them all, and how far each figure moved from run to run.

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "runner/report/scenario_result.h"

namespace tb::run {

// A value over the runs that know it; min, median and max are NaN when none does.
struct Spread {
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    double min = kNone, median = kNone, max = kNone;
    int unknown = 0;  // the runs that do not know it (NaN)
};

// The median of an even count is the mean of the middle two.
Spread spreadOf(std::vector<double> values);

class RepeatSummary {
public:
    // The runs of one scenario in the order they were started: at least one.
    explicit RepeatSummary(std::vector<ScenarioResult> runs);

    const std::vector<ScenarioResult>& runs() const { return runs_; }
    int count() const { return static_cast<int>(runs_.size()); }
    // The runs that count as passed: passed, or failed as the scenario expects.
    int passes() const;
    // Success only when every run counts as passed; otherwise the gravest verdict of the runs:
    // error, then failure, then unexpected pass, then regression. A single run's own verdict.
    ScenarioResult::Verdict verdict() const;

    // What every run shares: name, file and clock (of a run that got as far as its figures).
    const ScenarioResult& representative() const;
    // The figures' names in the order the runs give them.
    std::vector<std::string> figureNames() const;
    // A figure missing from a run is not known in it.
    Spread figure(std::string_view name) const;
    Spread wallSeconds() const;
    Spread simulatedSeconds() const;
    // The wall time of all runs, one after the other (NaN times left out).
    double totalWallSeconds() const;

private:
    template <typename Value>
    Spread spreadOver(Value value) const;

    std::vector<ScenarioResult> runs_;
};

}  // namespace tb::run
