#pragma once
// The bench in a window, as a user runs it by hand, with the exchange files where the user wants
// them.

#include "runner/cli/runner_options.h"

namespace tb::run {

// Runs the bench with its exchange files in --dir (or a fresh temporary directory) until the
// window is closed or a TERM, INT or HUP arrives.
int runInteractive(const RunnerOptions& options);

}  // namespace tb::run
