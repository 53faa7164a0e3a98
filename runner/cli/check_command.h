#pragma once
// tracker-bench-run --check FILE...: every scenario file loaded and checked as a run would load
// it, with each --controller, --clock and --link in place of its own, and nothing run.

#include "runner/cli/runner_options.h"

namespace tb::run {

// Prints each mistake on stderr, with its file and line, and goes on to the next file: exit 0
// when there is none, 2 (a usage or file error) when there is any.
int runCheck(const RunnerOptions& options);

}  // namespace tb::run
