#pragma once
// Why a run did not pass, in the few words a row of the page has room for: the figure that broke
// the failing condition against its bound, when and where, e.g.
// "error 91.98 > 10 at 45.2 s, step 3 (line 14)". The full message stays in the run's section.

#include <string>

#include "runner/report/scenario_result.h"

namespace tb::run {

// Empty for a run that passed.
std::string runReason(const ScenarioResult& r);

}  // namespace tb::run
