/*
 * Lines up several batches scenario by scenario and answers questions about the result.
 * compareBatches() makes one entry for each name and controller, with `runs` and `medians` filled
 * in step so that index i means batch i in both. The members then only read those entries: worse()
 * and count() go by the judgement, median() and beyondTolerance() by one figure's name.
 */
#include "runner/compare/comparison.h"

#include <algorithm>

#include "runner/compare/baseline.h"

namespace tb::run {

double ComparedScenario::median(std::size_t i, const std::string& figure) const {
    return figureIn(medians[i], figure);
}

// The pointer leads into this scenario's own judgement and is good only while that is left alone.
const FigureChange* ComparedScenario::beyondTolerance(const std::string& figure) const {
    const auto& changes = judgement.changes;
    const auto it = std::find_if(changes.begin(), changes.end(),
                                 [&](const FigureChange& fc) { return fc.figure == figure && (fc.regressed || fc.improved); });
    return it == changes.end() ? nullptr : &*it;
}

bool Comparison::worse() const {
    return std::any_of(scenarios.begin(), scenarios.end(), [](const ComparedScenario& s) { return isWorse(s.judgement.change); });
}

int Comparison::count(ScenarioChange change) const {
    return static_cast<int>(
        std::count_if(scenarios.begin(), scenarios.end(), [change](const ComparedScenario& s) { return s.judgement.change == change; }));
}

Comparison compareBatches(const std::vector<BatchResult>& batches) {
    Comparison c;
    for (const BatchResult& batch : batches) {
        for (const RepeatSummary& s : batch.scenarios) {
            const ScenarioResult& r = s.representative();
            const bool seen = std::any_of(c.scenarios.begin(), c.scenarios.end(), [&](const ComparedScenario& known) {
                return known.name == r.name && known.controllerName == r.controllerName;
            });
            // A scenario met before already holds its runs from every batch.
            if (seen) continue;
            ComparedScenario compared{r.name, r.controllerName, {}, {}, {}, {}};
            for (const BatchResult& each : batches) {
                compared.runs.push_back(sameScenario(each, s));
                compared.medians.push_back(compared.runs.back() ? medianFigures(*compared.runs.back()) : Figures{});
                // A figure that only a later batch has is added at the end, so none is lost.
                for (const auto& figure : compared.medians.back())
                    if (std::find(compared.figures.begin(), compared.figures.end(), figure.first) == compared.figures.end())
                        compared.figures.push_back(figure.first);
            }
            // With three batches the middle one is shown but has no part in the judgement.
            if (batches.size() > 1) compared.judgement = judgeScenario(compared.runs.front(), compared.runs.back());
            c.scenarios.push_back(std::move(compared));
        }
    }
    return c;
}

}  // namespace tb::run
