#pragma once
// What one invocation of the runner did, taken whole: when it began, how long it took, and each
// scenario's runs with every controller. The HTML page, results.json, baselines and comparisons
// are all made of it.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/report/repeat_summary.h"
#include "runner/report/run_list.h"

namespace tb::run {

struct BatchResult {
    std::string started;     // when the invocation began, ISO 8601 in UTC ("2026-12-24T02:40:00Z")
    double wallSeconds = 0;  // from its start to the end of its last run
    std::string version;     // the runner's version that made it
    // Each scenario with each controller: the scenario's runs by their number. Scenarios in the
    // order of the command line, each with its controllers in theirs, whatever order they ended in.
    std::vector<RepeatSummary> scenarios;
    // The figure that ranks the controllers after their passes, when there are several.
    std::string rankBy = "on-sun";
    // The whole list of runs the invocation was one shard of (all of it, as shard 1/1, unless
    // --shard split it); none in results from before it was kept.
    std::optional<RunList> runList;

    // The controllers the runs used, each once, in the order of their first run: its name on the
    // command line (empty when it had none) and its command line.
    std::vector<std::pair<std::string, std::string>> controllers() const;
    // "real" or "lockstep" when every run that got as far as its clock agrees; "mixed" otherwise.
    std::string clock() const;
    // How many scenarios had each verdict, in the order of kAllVerdicts.
    std::vector<int> totals() const;
};

}  // namespace tb::run
