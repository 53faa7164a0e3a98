#pragma once
// The run list of an invocation from its command line and its checked scenarios: what results.json
// says the invocation was, and which of its runs this --shard runs.

#include <vector>

#include "runner/cli/job_queue.h"
#include "runner/cli/runner_options.h"
#include "runner/report/run_list.h"

namespace tb::run {

// `checked` holds each scenario once, in the command line's order.
RunList runListOf(const RunnerOptions& options, const std::vector<Job>& checked);

}  // namespace tb::run
