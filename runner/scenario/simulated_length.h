#pragma once
// The longest a scenario can last in its own time: each step's wait, timeout or duration, added
// up, cycles at the speed in effect then. What orders a batch's runs, the longest first, so that
// the longest does not start last and hold the whole batch up.

#include "runner/scenario/scenario.h"

namespace tb::run {

double longestSimulatedSeconds(const Scenario& scenario);

}  // namespace tb::run
