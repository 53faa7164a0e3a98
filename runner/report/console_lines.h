#pragma once
// What the runner prints: a line for each run as it ends, and a closing line over all of them.

#include <string>
#include <vector>

#include "runner/report/scenario_result.h"

namespace tb::run {

// One console line:
//   morning acquisition  PASS  12.3 s  acquired-after=4.2 error-median=2.1 on-sun=0.97 reversals-o=12
// and for a failure the figures are followed by the failure text. The name is padded to nameWidth.
std::string summaryLine(const ScenarioResult& r, int nameWidth = 0);

// The closing line over all runs, e.g. "3 scenarios: 2 passed, 1 failed, 1 expected failure".
std::string totalsLine(const std::vector<ScenarioResult>& results);

}  // namespace tb::run
