#pragma once
// A batch's scenarios judged against an earlier batch, its baseline: a scenario is matched by its
// name and its controller's name and judged as a comparison judges it (runner/compare/judgement.h).

#include <string>
#include <vector>

#include "runner/compare/judgement.h"
#include "runner/report/batch_result.h"
#include "runner/report/regression.h"

namespace tb::run {

// The same scenario with the same controller in `batch`; null when it has none.
const RepeatSummary* sameScenario(const BatchResult& batch, const RepeatSummary& s);

// Each run learns whether the baseline had its scenario and how its figures changed. A passed
// run whose scenario regressed becomes regressed with the figures that got worse as its message;
// every other verdict stays: a run that fails fails by itself, and one that was broken, fixed or
// improved says so in its line. A scenario the baseline does not have is new, never failed.
// Returns each scenario's judgement, in the order of `scenarios`.
std::vector<Judgement> judgeAgainstBaseline(const BatchResult& baseline, std::vector<RepeatSummary>& scenarios);

// The console line of a scenario judged against a baseline, e.g.
//   steady  baseline: regressed  on-sun 0.93 → 0.88 (allowed -0.02)
//   sunrise (alice)  baseline: new
//   dawn  baseline: fixed (FAIL → PASS)
// naming the figures that changed beyond their tolerance.
std::string baselineLine(const RepeatSummary& s, const Judgement& j, const BatchResult& baseline);

}  // namespace tb::run
