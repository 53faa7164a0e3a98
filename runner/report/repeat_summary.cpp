/*
 * Reduces the runs of one scenario to a count, a verdict and spreads. RepeatSummary keeps just the
 * runs and works out its answers anew on each call, so nothing can get out of step with them. The
 * spreads of figures and times share one path: spreadOver() takes one value per run, and
 * spreadOf() sets the NaNs apart and sorts the rest.
 */
#include "runner/report/repeat_summary.h"

#include <algorithm>
#include <cmath>

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

// Which verdict of the runs the whole takes, the gravest first.
constexpr Verdict kByGravity[] = {Verdict::Error, Verdict::Timeout, Verdict::Fail, Verdict::UnexpectedPass, Verdict::Regressed,
                                  Verdict::ExpectedFailure, Verdict::Pass};

}  // namespace

Spread spreadOf(std::vector<double> values) {
    // NaNs must be out of the way before the sort, since they have no order and std::sort needs
    // one. For 3, NaN, 1, 2 this leaves three known values: unknown 1, min 1, median 2, max 3.
    const auto known = std::partition(values.begin(), values.end(), [](double v) { return !std::isnan(v); });
    Spread s;
    // Counted before the erase, which makes the iterator invalid.
    s.unknown = static_cast<int>(values.end() - known);
    values.erase(known, values.end());
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.min = values.front();
    s.max = values.back();
    // For 1, 2, 4, 9 the middle two are at indexes 1 and 2, so the median is 3.
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

RepeatSummary::RepeatSummary(std::vector<ScenarioResult> runs) : runs_(std::move(runs)) {}

int RepeatSummary::passes() const {
    return static_cast<int>(std::count_if(runs_.begin(), runs_.end(), [](const ScenarioResult& r) { return isSuccess(r.verdict); }));
}

Verdict RepeatSummary::verdict() const {
    // The first verdict in the list that some run has wins: Pass, Fail, Pass gives Fail, and Pass
    // with ExpectedFailure gives ExpectedFailure.
    for (const Verdict v : kByGravity)
        if (std::any_of(runs_.begin(), runs_.end(), [v](const ScenarioResult& r) { return r.verdict == v; })) return v;
    // Reached when there is no run, or when the runs' verdicts are not in kByGravity; a verdict
    // added to the enum needs its place there.
    return Verdict::Error;
}

const ScenarioResult& RepeatSummary::representative() const {
    // A run that ended before it began (no figures) may not know its clock.
    const auto ran = std::find_if(runs_.begin(), runs_.end(), [](const ScenarioResult& r) { return !r.figures.empty(); });
    // With no figures in any run the first one stands in, which relies on the constructor's rule
    // of at least one run.
    return ran != runs_.end() ? *ran : runs_.front();
}

std::vector<std::string> RepeatSummary::figureNames() const {
    std::vector<std::string> names;
    // A figure that only a later run has is added behind those of the earlier runs.
    for (const ScenarioResult& r : runs_)
        for (const auto& figure : r.figures)
            if (std::find(names.begin(), names.end(), figure.first) == names.end()) names.push_back(figure.first);
    return names;
}

// Takes a callable that maps a run to a double. The template can be defined here because it is
// private and its callers are in this source file.
template <typename Value>
Spread RepeatSummary::spreadOver(Value value) const {
    std::vector<double> values;
    values.reserve(runs_.size());
    for (const ScenarioResult& r : runs_) values.push_back(value(r));
    return spreadOf(std::move(values));
}

Spread RepeatSummary::figure(std::string_view name) const {
    return spreadOver([name](const ScenarioResult& r) { return r.figure(name); });
}

Spread RepeatSummary::wallSeconds() const {
    return spreadOver([](const ScenarioResult& r) { return r.wallSeconds; });
}

Spread RepeatSummary::simulatedSeconds() const {
    return spreadOver([](const ScenarioResult& r) { return r.simulatedSeconds; });
}

double RepeatSummary::totalWallSeconds() const {
    double total = 0;
    // A single NaN would make the whole sum NaN. Times of 2.5, NaN and 1.5 add up to 4; an
    // infinite time is left out as well.
    for (const ScenarioResult& r : runs_)
        if (std::isfinite(r.wallSeconds)) total += r.wallSeconds;
    return total;
}

}  // namespace tb::run
