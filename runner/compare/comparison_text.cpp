/*
 * Lays a comparison out as a plain text table and sums it up in one line. comparisonText() gathers
 * rows of cells, a heading, the passed counts, then each scenario's verdicts with its figures
 * below, and textTableLines() makes lines of them only at the end. differenceText() and
 * comparedName() also serve the HTML page, so a change to either shows in both.
 */
#include "runner/compare/comparison_text.h"

#include <algorithm>
#include <cmath>

#include "runner/report/console_lines.h"
#include "runner/report/text_table.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

// Where a batch did not run the scenario.
constexpr std::string_view kAbsent = "-";

using Row = std::vector<std::string>;

}  // namespace

// From 0.93 to 0.88 the signed difference, -0.05, is passed on with the figure's name. NaN stands
// for a median that is not known, which has no difference to show.
std::string differenceText(std::string_view figure, double before, double after) {
    if (std::isnan(before) || std::isnan(after) || before == after) return {};
    return figureChangeText(figure, after - before);
}

std::string comparedName(const ComparedScenario& s) {
    return nameWithController(s.name, s.controllerName);
}

namespace {

// "-0.05  REGRESSED (allowed -0.02)": the change of the figure in the last column.
std::string figureChange(const ComparedScenario& s, const std::string& figure) {
    std::string change = differenceText(figure, s.median(0, figure), s.median(s.runs.size() - 1, figure));
    // The mark goes by the judgement, not by the difference worked out here, so a figure that
    // moved within its tolerance shows its difference alone.
    if (const FigureChange* fc = s.beyondTolerance(figure))
        change += fc->regressed ? "  REGRESSED (" + regressionReason(*fc) + ')' : std::string("  IMPROVED");
    return change;
}

// How many of the scenarios it ran each batch passed: what ranks several submissions first.
Row passedRow(const Comparison& c, std::size_t batches) {
    Row passed{"scenarios passed"};
    for (std::size_t i = 0; i < batches; ++i) {
        int ran = 0, passes = 0;
        // Each batch is counted out of what it ran itself: one that passed 3 of its 4 gets 3/4
        // even where the comparison holds 5 scenarios.
        for (const ComparedScenario& s : c.scenarios)
            if (s.runs[i]) {
                ++ran;
                passes += isSuccess(s.runs[i]->verdict());
            }
        passed.push_back(std::to_string(passes) + '/' + std::to_string(ran));
    }
    return passed;
}

}  // namespace

std::string comparisonText(const Comparison& c, const std::vector<std::string>& labels, CompareShown shown) {
    // With fewer than two labels there is no change to pick by, so everything is shown whatever
    // was asked for.
    const bool all = shown == CompareShown::All || labels.size() < 2;
    Row heading{"scenario / figure"};
    heading.insert(heading.end(), labels.begin(), labels.end());
    if (labels.size() > 1) heading.push_back("change");
    std::vector<Row> rows{heading, passedRow(c, labels.size())};
    for (const ComparedScenario& s : c.scenarios) {
        const ScenarioChange change = s.judgement.change;
        if (!all && change == ScenarioChange::AsBefore) continue;
        Row verdicts{comparedName(s)};
        for (const RepeatSummary* run : s.runs) verdicts.push_back(run ? verdictTag(run->verdict()) : std::string(kAbsent));
        if (labels.size() > 1) verdicts.push_back(change == ScenarioChange::AsBefore ? std::string() : std::string(changeName(change)));
        rows.push_back(verdicts);
        for (const std::string& figure : s.figures) {
            // A scenario that changed keeps its verdict row even when none of its figures is
            // listed.
            if (!all && !s.beyondTolerance(figure)) continue;
            Row row{"  " + figure};
            for (std::size_t i = 0; i < s.runs.size(); ++i)
                row.push_back(s.runs[i] ? figureValueText(figure, s.median(i, figure)) : std::string(kAbsent));
            if (labels.size() > 1) row.push_back(figureChange(s, figure));
            rows.push_back(row);
        }
    }
    std::string text;
    for (const std::string& line : textTableLines(rows)) text += line + '\n';
    return text;
}

std::string comparisonSummary(const Comparison& c, const std::vector<std::string>& labels) {
    // Needs at least one label; a single one is both the first and the last.
    std::string line = labels.back() + " against " + labels.front() + ": " +
                       counted(static_cast<long long>(c.scenarios.size()), "scenario");
    const char* separator = ": ";
    // Each counted change is given, zeros included; names follow only those for the worse that
    // some scenario has.
    for (const ScenarioChange change : kCountedChanges) {
        line += separator + std::to_string(c.count(change)) + ' ' + std::string(changeName(change));
        separator = ", ";
        if (!isWorse(change) || !c.count(change)) continue;
        std::string names;
        for (const ComparedScenario& s : c.scenarios)
            if (s.judgement.change == change) names += (names.empty() ? "" : ", ") + comparedName(s);
        line += " (" + names + ')';
    }
    return line;
}

}  // namespace tb::run
