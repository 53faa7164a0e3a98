#pragma once
// The runs of an invocation that did not count as passed, each with what a reader calls it and
// why it did not pass: what the CI summary and the annotations list.

#include <string>
#include <vector>

#include "runner/report/batch_result.h"

namespace tb::run {

struct RunNotPassed {
    const ScenarioResult* run;
    // "steady", "steady (alice)" among several controllers, "steady, run 2 of 3" when repeated.
    std::string label;
    // failureText(), or for an unexpected pass that the scenario was marked to fail.
    std::string reason;
};

// In the order of the scenarios, each one's runs in theirs; pointers into `batch`.
std::vector<RunNotPassed> runsNotPassed(const BatchResult& batch);

}  // namespace tb::run
