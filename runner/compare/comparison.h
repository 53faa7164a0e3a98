#pragma once
// The results of several invocations side by side: each scenario that any of them ran, with its
// runs in each (matched by name and controller's name), each figure's median in each, and the
// last judged against the first as --baseline judges (runner/compare/judgement.h).

#include <string>
#include <vector>

#include "runner/compare/judgement.h"
#include "runner/report/batch_result.h"
#include "runner/report/regression.h"

namespace tb::run {

struct ComparedScenario {
    std::string name, controllerName;
    std::vector<const RepeatSummary*> runs;  // one for each batch, null where it did not run
    std::vector<std::string> figures;        // every figure of any of them, in the order first met
    std::vector<Figures> medians;            // for each batch; empty where it did not run
    // The last against the first; as before with a single batch.
    Judgement judgement;

    // The figure's median in batch i; NaN when it is not known there.
    double median(std::size_t i, const std::string& figure) const;
    // The figure's change when it regressed or improved beyond its tolerance, else null.
    const FigureChange* beyondTolerance(const std::string& figure) const;
};

struct Comparison {
    std::vector<ComparedScenario> scenarios;  // in the first batch's order, then each later one's new ones
    // The last is worse than the first: some scenario regressed, broke or is missing.
    bool worse() const;
    // How many scenarios changed so.
    int count(ScenarioChange change) const;
};

// Borrows the batches: they outlive the comparison.
Comparison compareBatches(const std::vector<BatchResult>& batches);

}  // namespace tb::run
