#pragma once
// A whole invocation of the runner: every scenario loaded and checked first, then each run in a
// child process of its own (at most --jobs at a time, a repeated scenario's runs among all the
// others), its line printed as it ends, and at the end the summary, the JUnit report and the exit
// status.

#include "runner/cli/runner_options.h"

namespace tb::run {

// Returns one of the exit statuses of exit_status.h.
int runBatch(const RunnerOptions& options);

}  // namespace tb::run
