/*
 * Goes through a batch's runs in order, skips those whose verdict counts as success, and gives
 * each remaining one a label and a reason. Expected failures are therefore left out, while
 * unexpected passes are listed.
 */
#include "runner/report/runs_not_passed.h"

namespace tb::run {

std::vector<RunNotPassed> runsNotPassed(const BatchResult& batch) {
    const bool severalControllers = batch.controllers().size() > 1;
    std::vector<RunNotPassed> out;
    for (const RepeatSummary& s : batch.scenarios) {
        for (int i = 0; i < s.count(); ++i) {
            const ScenarioResult& r = s.runs()[static_cast<std::size_t>(i)];
            if (isSuccess(r.verdict)) continue;
            std::string label = severalControllers ? nameWithController(r.name, r.controllerName) : r.name;
            if (s.count() > 1) label += ", run " + std::to_string(i + 1) + " of " + std::to_string(s.count());
            std::string reason = failureText(r);
            // An unexpected pass may carry no failure text, so the brackets appear only when there
            // is some.
            if (r.verdict == ScenarioResult::Verdict::UnexpectedPass)
                reason = "marked as expected to fail, but passed" + (reason.empty() ? "" : " (" + reason + ')');
            out.push_back({&r, std::move(label), std::move(reason)});
        }
    }
    return out;
}

}  // namespace tb::run
