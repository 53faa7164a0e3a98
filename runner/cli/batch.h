#pragma once
// A whole invocation of the runner: every scenario loaded and checked first, then each run in a
// child process of its own (at most --jobs at a time), its line printed as it ends, and at the
// end the summary, the JUnit report and the exit status.

#include "runner/cli/runner_options.h"

namespace tb::run {

// Exit status: 0 all passed, 1 some failed, 2 usage or file error (nothing run), 130 interrupted.
int runBatch(const RunnerOptions& options);

// The child's side: runs one scenario in this process and writes its result.json into --out.
int runOneScenario(const RunnerOptions& options);

// The bench in a window, its exchange files in --dir, until the window is closed.
int runInteractive(const RunnerOptions& options);

}  // namespace tb::run
