#pragma once
// --baseline in a batch: the earlier results read before anything runs, and after the runs each
// scenario judged against them, its line printed and its result.json written again with what
// the baseline said.

#include <optional>
#include <vector>

#include "runner/cli/runner_options.h"
#include "runner/report/batch_result.h"

namespace tb::run {

// Nothing when no --baseline was given. False once a baseline that cannot be read was named.
bool readBaseline(const RunnerOptions& o, std::optional<BatchResult>& baseline);

// False when some run's result.json could not be written again (each is named on stderr). With
// --artefacts failed, a run that still passes has its traces and pictures removed now: its run
// kept them until it was judged.
bool judgeAgainstBaseline(const std::optional<BatchResult>& baseline, std::vector<RepeatSummary>& scenarios,
                          ArtefactsKept kept = ArtefactsKept::All);

}  // namespace tb::run
