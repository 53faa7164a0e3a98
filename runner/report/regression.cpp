/*
 * Compares a run's figures with a baseline's and puts the outcome into words. compareFigures()
 * chooses the figures and their tolerances and has compareFigure() judge them one at a time; the
 * resulting FigureChange carries the values, the allowance as text and the flags. The text
 * functions work from that struct alone, so they need neither the tolerances nor the figure lists
 * again.
 */
#include "runner/report/regression.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "runner/figures/figure_table.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

constexpr std::string_view kAcquiredAfter = "acquired-after";

// Figures are sums and quantiles of doubles: a change that equals the tolerance in decimal
// ("0.93 -> 0.91, allowed 0.02") must not fail on the last bit.
constexpr double kRoundingSlack = 1e-9;

}  // namespace

bool lostAcquisition(const FigureChange& c) {
    // The name must match exactly, so a figure under a longer name built on this one is not held
    // to the rule.
    return c.figure == kAcquiredAfter && !std::isnan(c.before) && std::isnan(c.after);
}

FigureChange compareFigure(const std::string& figure, double before, double after, const Tolerance& tolerance) {
    const Better better = betterWay(figure);
    FigureChange c{figure, before, after, toleranceText(tolerance, better), false};
    // Set before the return below, which would otherwise let a lost acquisition through because
    // its new value is NaN.
    c.regressed = lostAcquisition(c);
    if (std::isnan(before) || std::isnan(after) || better == Better::Neither) return c;
    // Positive when the figure moved the wrong way: 0.93 to 0.88 gives 0.05 where higher is
    // better, and 3 to 4 gives 1 where lower is.
    const double worse = better == Better::Higher ? before - after : after - before;
    // A percentage is taken of the baseline: 20% of 2 allows 0.4. The floor matters near zero,
    // where a percentage alone would allow next to nothing; a fixed amount is used as it is.
    const double allowed = tolerance.percent ? std::max(tolerance.amount / 100 * std::fabs(before), toleranceFloor(figure))
                                             : tolerance.amount;
    // Grows with the baseline, as rounding errors do: 1e-9 up to a value of 1, 1e-6 at 1000.
    const double slack = kRoundingSlack * std::max(1.0, std::fabs(before));
    c.regressed = worse > allowed + slack;
    // The same margin holds in the good direction, so a change within the tolerance sets neither
    // flag.
    c.improved = -worse > allowed + slack;
    return c;
}

std::vector<FigureChange> compareFigures(const Figures& before, const Figures& after,
                                         const std::vector<FigureTolerance>& own) {
    std::vector<FigureChange> changes;
    auto add = [&](const std::string& figure) {
        const std::optional<Tolerance> fallback = defaultTolerance(figure);
        // A figure without a default tolerance is not compared, even if the scenario sets one for
        // it; a name already compared is skipped, which keeps the second pass below from repeating
        // the first.
        if (!fallback || std::any_of(changes.begin(), changes.end(), [&](const FigureChange& c) { return c.figure == figure; }))
            return;
        Tolerance tolerance = *fallback;
        // The loop does not stop at a match, so of two entries for one figure the last holds.
        for (const FigureTolerance& t : own)
            if (t.figure == baseFigure(figure)) tolerance = t.tolerance;
        changes.push_back(compareFigure(figure, figureIn(before, figure), figureIn(after, figure), tolerance));
    };
    for (const auto& figure : after) add(figure.first);
    // Picks up figures that only the baseline has; without this pass one that the run no longer
    // lists would vanish from the comparison.
    for (const auto& figure : before) add(figure.first);
    return changes;
}

std::string valuesText(const FigureChange& c) {
    return figureValueText(c.figure, c.before) + " → " + figureValueText(c.figure, c.after);
}

std::string regressionReason(const FigureChange& c) { return lostAcquisition(c) ? "never acquired" : "allowed " + c.allowed; }

std::string changeText(const FigureChange& c) {
    std::string text = c.figure + ' ' + valuesText(c);
    // A lost acquisition has a NaN too, so it is ruled out first; otherwise it would be reported
    // as not compared although it regressed.
    if (!lostAcquisition(c) && (std::isnan(c.before) || std::isnan(c.after))) return text + " (not known: not compared)";
    return text + " (" + regressionReason(c) + ')';
}

bool anyRegressed(const std::vector<FigureChange>& changes) {
    return std::any_of(changes.begin(), changes.end(), [](const FigureChange& c) { return c.regressed; });
}

std::string regressionsText(const std::vector<FigureChange>& changes) {
    std::string text;
    for (const FigureChange& c : changes)
        if (c.regressed) text += (text.empty() ? "" : ", ") + changeText(c);
    return text;
}

}  // namespace tb::run
