/*
 * Small helpers that look up a run's figures and put its outcome into words for the reports. NaN
 * stands for an unknown figure throughout: the lookups and speedUp return it, and figureText turns
 * it into a fixed text.
 */
#include "runner/report/scenario_result.h"

#include <cmath>
#include <limits>

#include "runner/text/text.h"

namespace tb::run {

std::string figureText(double value, int decimals) {
    return std::isnan(value) ? std::string(kUnknownFigureText) : numberText(value, decimals);
}

double ScenarioResult::speedUp() const {
    return wallSeconds > 0 ? simulatedSeconds / wallSeconds : std::numeric_limits<double>::quiet_NaN();
}

double figureIn(const Figures& figures, std::string_view name) {
    // A linear search in report order; if a name occurs twice, the first one wins.
    for (const auto& [figure, value] : figures)
        if (figure == name) return value;
    return std::numeric_limits<double>::quiet_NaN();
}

double ScenarioResult::figure(std::string_view figureName) const { return figureIn(figures, figureName); }

std::string segmentFigureName(std::string_view figure, std::string_view mark) {
    return std::string(figure) + " since " + std::string(mark);
}

std::string_view verdictName(ScenarioResult::Verdict v) {
    using Verdict = ScenarioResult::Verdict;
    switch (v) {
        case Verdict::Pass: return "pass";
        case Verdict::Fail: return "fail";
        case Verdict::ExpectedFailure: return "expected-failure";
        case Verdict::UnexpectedPass: return "unexpected-pass";
        case Verdict::Regressed: return "regressed";
        case Verdict::Timeout: return "timeout";
        // Leaves the switch to share the last return with any value outside the enumerators.
        case Verdict::Error: break;
    }
    return "error";
}

bool isSuccess(ScenarioResult::Verdict v) {
    return v == ScenarioResult::Verdict::Pass || v == ScenarioResult::Verdict::ExpectedFailure;
}

std::string failureText(const ScenarioResult& r) {
    std::string text;
    if (r.failedStep >= 0) {
        text = "step " + std::to_string(r.failedStep + 1);
        if (r.failedLine > 0) text += " (line " + std::to_string(r.failedLine) + ")";
        if (!r.message.empty()) text += ": ";
    }
    return text + r.message;
}

std::string nameWithController(const std::string& scenario, const std::string& controller) {
    return controller.empty() ? scenario : scenario + " (" + controller + ')';
}

}  // namespace tb::run
