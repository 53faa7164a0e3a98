#pragma once
// Batches of results built by hand, as an invocation would have written them, for the tests of
// what reads them (baselines, comparisons, pages).

#include <string>
#include <vector>

#include "runner/report/batch_result.h"

namespace tb::test {

inline constexpr const char* kBatchStarted = "2026-12-24T02:40:00Z";
inline constexpr const char* kBatchVersion = "1.2.3";

// One scenario for each list of runs (its repeats, in order).
inline run::BatchResult batchOf(std::vector<std::vector<run::ScenarioResult>> scenarios) {
    run::BatchResult b;
    b.started = kBatchStarted;
    b.version = kBatchVersion;
    for (auto& runs : scenarios) b.scenarios.emplace_back(std::move(runs));
    return b;
}

// One scenario for each run.
inline run::BatchResult batchOfSingleRuns(const std::vector<run::ScenarioResult>& runs) {
    std::vector<std::vector<run::ScenarioResult>> scenarios;
    for (const run::ScenarioResult& r : runs) scenarios.push_back({r});
    return batchOf(std::move(scenarios));
}

}  // namespace tb::test
