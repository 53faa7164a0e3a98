#pragma once
// The results of several invocations side by side: each scenario that any of them ran, with its
// runs in each (matched by name and controller's name), each figure's median in each, and the
// last held against the first by the rules of a baseline.

#include <string>
#include <vector>

#include "runner/report/batch_result.h"
#include "runner/report/regression.h"

namespace tb::run {

struct ComparedScenario {
    std::string name, controllerName;
    std::vector<const RepeatSummary*> runs;  // one for each batch, null where it did not run
    std::vector<std::string> figures;        // every figure of any of them, in the order first met
    std::vector<Figures> medians;            // for each batch; empty where it did not run
    // The last against the first, when both ran it: each figure that gets better one way, under
    // the last one's own tolerances.
    std::vector<FigureChange> changes;
    // The last is worse than the first: a figure regressed, or it passed there and not here.
    bool regressed = false;

    // The figure's median in batch i; NaN when it is not known there.
    double median(std::size_t i, const std::string& figure) const;
    // The figure's change when it regressed, else null.
    const FigureChange* regressionOf(const std::string& figure) const;
    // How the last one's verdict stands to the first one's: "new", "missing", "now passing",
    // "now failing", or empty when both passed or both did not.
    std::string verdictChange() const;
};

struct Comparison {
    std::vector<ComparedScenario> scenarios;  // in the first batch's order, then each later one's new ones
    bool regressed() const;
};

// Borrows the batches: they outlive the comparison.
Comparison compareBatches(const std::vector<BatchResult>& batches);

}  // namespace tb::run
