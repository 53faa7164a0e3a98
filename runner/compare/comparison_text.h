#pragma once
// A comparison as the console shows it: a column for each batch and a last one for the change
// from the first to the last, a row of how many scenarios each passed, then a row for each
// scenario's verdicts and one for each figure under it.
//
//   scenario / figure   runs-v1  runs-v2  change
//   scenarios passed    1/1      2/2
//   steady              PASS     PASS
//     on-sun            0.93     0.88     -0.05  REGRESSED (allowed -0.02)
//     commands          120      130      +10
//   sunrise             -        PASS     new
//
//   runs-v2 against runs-v1: 2 scenarios, 1 regressed (steady), 1 new

#include <string>
#include <vector>

#include "runner/compare/comparison.h"

namespace tb::run {

// One label for each batch, in the comparison's order: the column's heading.
std::string comparisonText(const Comparison& c, const std::vector<std::string>& labels);

// The closing line: how many scenarios, which regressed, how many are new in the last or missing
// from it.
std::string comparisonSummary(const Comparison& c, const std::vector<std::string>& labels);

// The change's text with the figure's decimals: "+10", "-0.05"; empty when nothing changed or a
// side is not known.
std::string differenceText(std::string_view figure, double before, double after);

// The scenario's name with its controller's: "steady (alice)".
std::string comparedName(const ComparedScenario& s);

}  // namespace tb::run
