#pragma once
// How a scenario's runs in one invocation stand to its runs in an earlier one: the judgement
// that --baseline and compare share. The verdicts speak first: a scenario that passed before
// and not now is broken, one that did not pass before and does now is fixed, whatever their
// figures. The figures are held against each other only where both ran the scenario to its
// end (a run that failed stopped at its failing step: its figures are of a shorter run), each
// under its tolerance: with the verdicts alike, worse beyond it is regressed, better improved.

#include <string_view>
#include <vector>

#include "runner/report/batch_result.h"
#include "runner/report/regression.h"

namespace tb::run {

enum class ScenarioChange { AsBefore, Improved, Regressed, Fixed, Broken, New, Missing };

// The changes a comparison counts, in the order its totals name them.
inline constexpr ScenarioChange kCountedChanges[] = {ScenarioChange::Improved, ScenarioChange::Regressed,
                                                     ScenarioChange::Fixed,    ScenarioChange::Broken,
                                                     ScenarioChange::New,      ScenarioChange::Missing};

// "as before", "improved", "regressed", "fixed", "broken", "new", "missing".
std::string_view changeName(ScenarioChange c);

// Worse than before: regressed, broken, or missing from the later invocation.
bool isWorse(ScenarioChange c);

struct Judgement {
    ScenarioChange change = ScenarioChange::AsBefore;
    // Each figure that gets better one way, the later against the earlier; empty when the
    // figures were not held against each other.
    std::vector<FigureChange> changes;
};

// Every run of it passed its own steps, so that its figures are those of the whole scenario.
bool ranToEnd(const RepeatSummary& s);

// Each figure's median over the scenario's runs (NaN when no run knows it), then those since a
// mark that its conditions read, named "on-sun since acquired".
Figures medianFigures(const RepeatSummary& s);

// `after` against `before`, either null where its invocation did not run the scenario; the
// figures under `after`'s own tolerances.
Judgement judgeScenario(const RepeatSummary* before, const RepeatSummary* after);

}  // namespace tb::run
