#include "runner/compare/comparison.h"

#include <algorithm>
#include <cmath>

#include "runner/compare/baseline.h"

namespace tb::run {

double ComparedScenario::median(std::size_t i, const std::string& figure) const {
    return figureIn(medians[i], figure);
}

const FigureChange* ComparedScenario::regressionOf(const std::string& figure) const {
    const auto it = std::find_if(changes.begin(), changes.end(),
                                 [&](const FigureChange& fc) { return fc.figure == figure && fc.regressed; });
    return it == changes.end() ? nullptr : &*it;
}

std::string ComparedScenario::verdictChange() const {
    const RepeatSummary *first = runs.front(), *last = runs.back();
    if (!first) return "new";
    if (!last) return "missing";
    if (isSuccess(first->verdict()) == isSuccess(last->verdict())) return {};
    return isSuccess(last->verdict()) ? "now passing" : "now failing";
}

bool Comparison::regressed() const {
    return std::any_of(scenarios.begin(), scenarios.end(), [](const ComparedScenario& s) { return s.regressed; });
}

Comparison compareBatches(const std::vector<BatchResult>& batches) {
    Comparison c;
    for (const BatchResult& batch : batches) {
        for (const RepeatSummary& s : batch.scenarios) {
            const ScenarioResult& r = s.representative();
            const bool seen = std::any_of(c.scenarios.begin(), c.scenarios.end(), [&](const ComparedScenario& known) {
                return known.name == r.name && known.controllerName == r.controllerName;
            });
            if (seen) continue;
            ComparedScenario compared{r.name, r.controllerName, {}, {}, {}, {}, false};
            for (const BatchResult& each : batches) {
                compared.runs.push_back(sameScenario(each, s));
                compared.medians.push_back(compared.runs.back() ? medianFigures(*compared.runs.back()) : Figures{});
                for (const auto& figure : compared.medians.back())
                    if (std::find(compared.figures.begin(), compared.figures.end(), figure.first) == compared.figures.end())
                        compared.figures.push_back(figure.first);
            }
            const RepeatSummary* first = compared.runs.front();
            const RepeatSummary* last = compared.runs.back();
            if (first && last && batches.size() > 1) {
                compared.changes = compareFigures(compared.medians.front(), compared.medians.back(),
                                                  last->representative().tolerances);
                compared.regressed = anyRegressed(compared.changes) ||
                                     (isSuccess(first->verdict()) && !isSuccess(last->verdict()));
            }
            c.scenarios.push_back(std::move(compared));
        }
    }
    return c;
}

}  // namespace tb::run
