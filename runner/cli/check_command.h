#pragma once
// tracker-bench-run --check FILE...: every scenario file loaded and checked as a run would load
// it, with each --controller, --clock and --link in place of its own, and nothing run.

#include <string>

#include "runner/cli/runner_options.h"
#include "runner/scenario/scenario_error.h"

namespace tb::run {

// Prints every mistake of every file on stderr, each with its file and line, as a compiler does:
// exit 0 when there is none, 2 (a usage or file error) when there is any. With --annotate github,
// each is also an "::error" command on stdout at its file, line and column.
int runCheck(const RunnerOptions& options);

// Names each mistake that e stands for on stderr, after `about` (the controller it was found
// with, or nothing), and with annotate each also as an "::error" command on stdout at its place.
void printScenarioMistakes(const ScenarioError& e, const std::string& about, bool annotate);

}  // namespace tb::run
