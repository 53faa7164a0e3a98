#pragma once
// The child's side of a batch: one scenario run in this process, its result handed to the
// parent as result.json.

#include "runner/cli/runner_options.h"

namespace tb::run {

// Runs the scenario whose text comes on stdin, as the file --run-one names, and writes its
// result.json into --out. 0 once the result is written, whatever the verdict; 1 when it could
// not be.
int runOneScenario(const RunnerOptions& options);

}  // namespace tb::run
