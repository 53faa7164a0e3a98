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

std::string differenceText(std::string_view figure, double before, double after) {
    if (std::isnan(before) || std::isnan(after) || before == after) return {};
    return figureChangeText(figure, after - before);
}

std::string comparedName(const ComparedScenario& s) {
    return nameWithController(s.name, s.controllerName);
}

std::string comparisonText(const Comparison& c, const std::vector<std::string>& labels) {
    Row heading{"scenario / figure"};
    heading.insert(heading.end(), labels.begin(), labels.end());
    if (labels.size() > 1) heading.push_back("change");
    // How many of the scenarios it ran each batch passed: what ranks several submissions first.
    Row passed{"scenarios passed"};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        int ran = 0, passes = 0;
        for (const ComparedScenario& s : c.scenarios)
            if (s.runs[i]) {
                ++ran;
                passes += isSuccess(s.runs[i]->verdict());
            }
        passed.push_back(std::to_string(passes) + '/' + std::to_string(ran));
    }
    std::vector<Row> rows{heading, passed};
    for (const ComparedScenario& s : c.scenarios) {
        Row verdicts{comparedName(s)};
        for (const RepeatSummary* run : s.runs) verdicts.push_back(run ? verdictTag(run->verdict()) : std::string(kAbsent));
        if (labels.size() > 1) verdicts.push_back(s.verdictChange());
        rows.push_back(verdicts);
        for (const std::string& figure : s.figures) {
            Row row{"  " + figure};
            for (std::size_t i = 0; i < s.runs.size(); ++i)
                row.push_back(s.runs[i] ? figureValueText(figure, s.median(i, figure)) : std::string(kAbsent));
            if (labels.size() > 1) {
                std::string change = differenceText(figure, s.median(0, figure), s.median(s.runs.size() - 1, figure));
                if (const FigureChange* fc = s.regressionOf(figure)) change += "  REGRESSED (" + regressionReason(*fc) + ')';
                row.push_back(change);
            }
            rows.push_back(row);
        }
    }
    std::string text;
    for (const std::string& line : textTableLines(rows)) text += line + '\n';
    return text;
}

std::string comparisonSummary(const Comparison& c, const std::vector<std::string>& labels) {
    std::string regressed;
    int count = 0, added = 0, missing = 0;
    for (const ComparedScenario& s : c.scenarios) {
        if (s.regressed) {
            regressed += (count++ ? ", " : "") + comparedName(s);
        }
        added += !s.runs.front();
        missing += !s.runs.back();
    }
    std::string line = labels.back() + " against " + labels.front() + ": " +
                       counted(static_cast<long long>(c.scenarios.size()), "scenario") + ", " + std::to_string(count) +
                       " regressed";
    if (count) line += " (" + regressed + ')';
    if (added) line += ", " + std::to_string(added) + " new";
    if (missing) line += ", " + std::to_string(missing) + " missing";
    return line;
}

}  // namespace tb::run
