#pragma once
// A batch's scenarios judged against an earlier batch, its baseline: a scenario is matched by its
// name and its controller's name, and each figure that gets better one way is compared, the
// median of each over the runs with --repeat, under the scenario's own tolerances.

#include <string>
#include <vector>

#include "runner/report/batch_result.h"
#include "runner/report/regression.h"

namespace tb::run {

// The same scenario with the same controller in `batch`; null when it has none.
const RepeatSummary* sameScenario(const BatchResult& batch, const RepeatSummary& s);

// Each figure's median over the scenario's runs (NaN when no run knows it), then those since a
// mark that its conditions read, named "on-sun since acquired".
Figures medianFigures(const RepeatSummary& s);

// Each run learns whether the baseline had its scenario and how its figures changed. A passed
// run whose scenario regressed becomes regressed with the figures that got worse as its message;
// a run that failed stays failed, the regression after its own message; an expected failure is
// left as it is. A scenario the baseline does not have is new, never failed.
void judgeAgainstBaseline(const BatchResult& baseline, std::vector<RepeatSummary>& scenarios);

// The console line of a scenario judged against a baseline, e.g.
//   steady  baseline: regressed  on-sun 0.93 → 0.88 (allowed -0.02), error-median 2.1 → 2
//   sunrise (alice)  baseline: new
// naming the figures that changed, and saying that a figure not known (n/a) on a side is not
// compared; "as before" when none changed.
std::string baselineLine(const RepeatSummary& s);

}  // namespace tb::run
