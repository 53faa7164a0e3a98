#pragma once
// What the runner prints: a line for each run as it ends, a line over each scenario's runs when
// it was run several times, and a closing line over all of them.

#include <string>
#include <vector>

#include "runner/report/repeat_summary.h"
#include "runner/report/scenario_result.h"

namespace tb::run {

// The verdict as the console shows it: PASS, FAIL, XFAIL, XPASS, REGRESSED, ERROR.
std::string verdictTag(ScenarioResult::Verdict v);

// One console line:
//   morning acquisition  PASS  12.3 s  acquired-after=4.2 error-median=2.1 on-sun=0.97 reversals-o=12
// and for a failure the figures are followed by the failure text. The name is padded to nameWidth.
std::string summaryLine(const ScenarioResult& r, int nameWidth = 0);

// The line of run `run` of `runs` of a scenario: summaryLine() with "run 2/3" after the name.
std::string runLine(const ScenarioResult& r, int run, int runs);

// The line over a scenario's runs once they have all ended, e.g.
//   steady  FAIL  passes=2/3  0.4/0.5/0.7 s real  acquired-after=4.1/4.2/6 ... on-sun=0.93/0.96/1 ...  run 2 FAIL
// the times and each figure as min/median/max over the runs that know it ("(n/a in 1)" after
// it when some do not), and at the end each run that did not pass.
std::string repeatLine(const RepeatSummary& s);

// The closing line over all runs, e.g. "3 scenarios: 2 passed, 1 failed, 1 expected failure".
std::string totalsLine(const std::vector<ScenarioResult>& results);
// The same over scenarios, each counted once whatever its runs; when some ran more than once,
// the runs are counted too: "2 scenarios, 6 runs: 1 passed, 1 failed". With several
// controllers, each verdict is a scenario's with one of them: "2 scenarios x 3 controllers: 5
// passed, 1 failed".
std::string totalsLine(const std::vector<RepeatSummary>& scenarios);

}  // namespace tb::run
