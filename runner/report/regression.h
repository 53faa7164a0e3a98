#pragma once
// What counts as worse than a baseline: each figure that gets better one way has a tolerance,
// its own default or the one its scenario sets, and a run whose figure moved the worse way by
// more than that has regressed. Better values never regress, and neither does a figure that is
// not known (NaN) on either side: there is nothing to hold it against. The one exception is a
// run's acquired-after, known before and not after: the sun, once acquired, never was.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/report/scenario_result.h"
#include "runner/scenario/tolerance.h"

namespace tb::run {

// Each figure's default tolerance and floor are its row's in the figure table.

// Whether the change is a run's acquisition lost: acquired-after known before, not after.
bool lostAcquisition(const FigureChange& c);

// The change from `before` to `after` under `tolerance`: regressed when worse by more than it
// allows, improved when better by more.
FigureChange compareFigure(const std::string& figure, double before, double after, const Tolerance& tolerance);

// Every figure of `after` (then of `before`) that gets better one way, in that order, compared
// under the scenario's own tolerance where it sets one and the default otherwise; a figure since
// a mark takes its figure's.
std::vector<FigureChange> compareFigures(const Figures& before, const Figures& after,
                                         const std::vector<FigureTolerance>& own);

// Why a change regressed, or would: "allowed -0.02", or "never acquired".
std::string regressionReason(const FigureChange& c);

// "0.93 → 0.88": the values with the figure's decimals, "n/a" where not known.
std::string valuesText(const FigureChange& c);

// "on-sun 0.93 → 0.88 (allowed -0.02)"; a figure not known on a side says so:
// "reversals-o 3 → n/a (not known: not compared)", and "acquired-after 4.2 → n/a (never acquired)".
std::string changeText(const FigureChange& c);

// Whether any of the changes regressed, and the text of those that did, joined by ", ".
bool anyRegressed(const std::vector<FigureChange>& changes);
std::string regressionsText(const std::vector<FigureChange>& changes);

}  // namespace tb::run
