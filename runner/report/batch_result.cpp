/*
 * Works out a batch's controllers, clock and verdict counts from its scenarios at each call, so no
 * stored copy can disagree with them.
 */
#include "runner/report/batch_result.h"

#include <algorithm>

namespace tb::run {

std::vector<std::pair<std::string, std::string>> BatchResult::controllers() const {
    std::vector<std::pair<std::string, std::string>> seen;
    for (const RepeatSummary& s : scenarios)
        for (const ScenarioResult& r : s.runs()) {
            std::pair<std::string, std::string> c{r.controllerName, r.controller};
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(std::move(c));
        }
    return seen;
}

std::string BatchResult::clock() const {
    std::string clock;
    for (const RepeatSummary& s : scenarios) {
        const std::string& own = s.representative().clock;
        if (clock.empty()) clock = own;
        else if (own != clock) return "mixed";
    }
    return clock.empty() ? "real" : clock;
}

std::vector<int> BatchResult::totals() const {
    // The verdict's numeric value is the index here, so the counts follow kAllVerdicts only while
    // that list keeps the enum's order, starting from 0.
    std::vector<int> counts(std::size(kAllVerdicts), 0);
    for (const RepeatSummary& s : scenarios) ++counts[static_cast<std::size_t>(s.verdict())];
    return counts;
}

}  // namespace tb::run
