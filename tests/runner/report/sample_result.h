/*
 * Builds a new ScenarioResult by value on each call, so a test can change its own copy without
 * touching another's. Its NaN figures, unrounded doubles and markup characters put formatting and
 * escaping to work.
 */
#pragma once
// One failed run with every field of a result set, for the tests of what is made of results.

#include <cmath>

#include "runner/report/scenario_result.h"

namespace tb::run::test {

inline ScenarioResult sample() {
    ScenarioResult r;
    r.name = "morning acquisition";
    r.file = "scenarios/morning.yaml";
    r.description = "finds the sun at <dawn> & \"holds\" it";
    r.controller = "python3 examples/follower.py {dir}";
    r.controllerName = "alice";
    r.verdict = ScenarioResult::Verdict::Fail;
    r.wallSeconds = 12.34;
    r.figures = {{"acquired-after", 4.26}, {"error-median", 2.126}, {"error-p95", std::nan("")},
                 {"on-sun", 0.9731}, {"reversals-o", 12}, {"commands", 0.1 + 0.2}};
    // Steps are indexed from 0 here, so 2 is shown as step 3; tests set -1 where no step failed.
    r.failedStep = 2;
    r.failedLine = 14;
    r.message = "condition 'error < 10' not met within 90s";
    r.outputDir = "/tmp/out/morning acquisition";
    r.faults = {"stuck-o"};
    r.segments = {{"acquired", {{"on-sun", 0.5}, {"error-p95", std::nan("")}}, {}},
                  {"link back", {{"on-sun", 1}}, {"on-sun"}}};
    r.baseline = "compared";
    r.baselineChanges = {{"on-sun", 0.99, 0.9731, "-0.02", true}, {"error-p95", 3.5, std::nan(""), "+20%", false}};
    r.tolerances = {{"error-median", {20, true}}, {"on-sun", {0.05, false}}};
    return r;
}

}  // namespace tb::run::test
