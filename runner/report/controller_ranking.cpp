#include "runner/report/controller_ranking.h"

#include <algorithm>
#include <cmath>

#include "runner/figures/figure_table.h"

namespace tb::run {

namespace {

// Whether a stands before b.
bool ahead(const ControllerStanding& a, const ControllerStanding& b, Better better) {
    if (a.passes != b.passes) return a.passes > b.passes;
    if (better == Better::Neither) return false;
    const bool aKnown = !std::isnan(a.figure), bKnown = !std::isnan(b.figure);
    if (aKnown != bKnown) return aKnown;
    if (!aKnown) return false;
    return better == Better::Higher ? a.figure > b.figure : a.figure < b.figure;
}

}  // namespace

std::vector<ControllerStanding> rankControllers(const BatchResult& batch, std::string_view figure) {
    std::vector<ControllerStanding> standings;
    for (const auto& [name, command] : batch.controllers()) {
        ControllerStanding c{name, command};
        double sum = 0;
        int known = 0;
        for (const RepeatSummary& s : batch.scenarios) {
            const ScenarioResult& r = s.representative();
            if (r.controllerName != name || r.controller != command) continue;
            ++c.scenarios;
            c.passes += isSuccess(s.verdict());
            // Only passed runs break a tie: a run that ended early, crashed or lost its way says
            // nothing of how well the controller tracks, and would reward a quick crash.
            if (s.verdict() != ScenarioResult::Verdict::Pass) continue;
            if (const double v = s.figure(figure).median; !std::isnan(v)) {
                sum += v;
                ++known;
            }
        }
        if (known) c.figure = sum / known;
        standings.push_back(std::move(c));
    }
    const Better better = betterWay(figure);
    std::stable_sort(standings.begin(), standings.end(),
                     [better](const auto& a, const auto& b) { return ahead(a, b, better); });
    for (std::size_t i = 1; i < standings.size(); ++i)
        standings[i].place = ahead(standings[i - 1], standings[i], better) ? static_cast<int>(i) + 1 : standings[i - 1].place;
    return standings;
}

}  // namespace tb::run
