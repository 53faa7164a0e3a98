#pragma once
// A comparison as the console shows it: a column for each batch and a last one for the change
// from the first to the last, a row of how many scenarios each passed, then a row for each
// scenario's verdicts and how it changed, and under it the figures that changed beyond their
// tolerance (every scenario and every figure with --all).
//
//   scenario / figure   runs-v1  runs-v2  change
//   scenarios passed    2/2      1/2
//   steady              PASS     PASS     regressed
//     on-sun            0.93     0.88     -0.05  REGRESSED (allowed -0.02)
//   dawn                PASS     FAIL     broken
//   sunrise             -        PASS     new
//
//   runs-v2 against runs-v1: 3 scenarios: 0 improved, 1 regressed (steady), 0 fixed, 1 broken (dawn), 1 new, 0 missing

#include <string>
#include <vector>

#include "runner/compare/comparison.h"

namespace tb::run {

// Which scenarios and figures the table shows.
enum class CompareShown { Changes, All };

// One label for each batch, in the comparison's order: the column's heading.
std::string comparisonText(const Comparison& c, const std::vector<std::string>& labels,
                           CompareShown shown = CompareShown::Changes);

// The closing line: how many scenarios, and how many of them changed each way, naming those
// that got worse.
std::string comparisonSummary(const Comparison& c, const std::vector<std::string>& labels);

// The change's text with the figure's decimals: "+10", "-0.05"; empty when nothing changed or a
// side is not known.
std::string differenceText(std::string_view figure, double before, double after);

// The scenario's name with its controller's: "steady (alice)".
std::string comparedName(const ComparedScenario& s);

}  // namespace tb::run
