/*
 * Builds the table of runs, one row for each entry of the batch in the order runsInPageOrder()
 * gives. An entry may hold several repeats of a scenario, so a row shows medians, a count of
 * passes and a reason for each repeat that did not pass. The header and row() test the same
 * conditions for their optional columns and must change together, or figures land under the wrong
 * heading. The filter script depends on the markup made here: data-verdict for its tick boxes and
 * the cells of class "t" for its text search.
 */
#include <cmath>
#include <utility>
#include <vector>

#include "runner/figures/figure_table.h"
#include "runner/report/html_reason.h"
#include "runner/report/html_report_parts.h"
#include "runner/report/html_text.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

constexpr int kSecondsDecimals = 1;

// Why the runs of a scenario did not pass: the one run's reason or, repeated, each that did not
// pass by its number.
std::string reasonOf(const RepeatSummary& s) {
    // runReason() is empty for a pass, so a single passing run leaves the cell blank.
    if (s.count() == 1) return runReason(s.runs().front());
    std::string reason;
    for (int i = 0; i < s.count(); ++i) {
        const ScenarioResult& r = s.runs()[static_cast<std::size_t>(i)];
        if (r.verdict == Verdict::Pass) continue;
        // The line breaks between runs show on the page because the style sheet gives td.why
        // white-space:pre-line. Runs are counted from 1, so index 1 reads "run 2: ".
        reason += (reason.empty() ? "" : "\n") + ("run " + std::to_string(i + 1) + ": ") + runReason(r);
    }
    return reason;
}

// Every figure of the figure table and each over the stretch from a mark, as the scenario's
// runs' medians.
std::string everyFigure(const RepeatSummary& s) {
    std::string list = "<details><summary>figures</summary><dl class=\"figures\">";
    const auto item = [&](const std::string& name, double value) {
        list += "<dt>" + htmlEscaped(name) + "</dt><dd>" + figureValueText(name, value) + "</dd>";
    };
    for (const FigureRow& f : kFigureTable) item(std::string(f.name), s.figure(f.name).median);
    // The representative run decides which marks and figures are listed. The values then come from
    // each run that has a segment with the same mark, so a run without it does not enter the
    // median.
    for (const SegmentResult& segment : s.representative().segments)
        for (const auto& figure : segment.figures) {
            const std::string& name = figure.first;
            std::vector<double> values;
            for (const ScenarioResult& run : s.runs())
                for (const SegmentResult& same : run.segments)
                    if (same.mark == segment.mark) values.push_back(figureIn(same.figures, name));
            item(segmentFigureName(name, segment.mark), spreadOf(std::move(values)).median);
        }
    return list + "</dl></details>";
}

std::string row(const PageContext& page, std::size_t index, bool firstOfVerdict) {
    const RepeatSummary& s = page.batch.scenarios[index];
    const ScenarioResult& r = s.representative();
    const Verdict verdict = s.verdict();
    const std::string link = "href=\"#" + runAnchor(index) + "\"";
    std::string t = "<tr data-verdict=\"" + std::string(verdictName(verdict)) + "\"";
    // An id may occur once in a page, so just the first row of a verdict carries the anchor that
    // the totals link to.
    if (firstOfVerdict) t += " id=\"" + verdictAnchor(verdict) + "\"";
    // The verdict column sorts by rank, not by its words, so sorting it restores the order from
    // Fail (0) to Pass (6).
    t += "><td data-v=\"" + std::to_string(verdictRank(verdict)) + "\"><a " + link + ">" + verdictBadge(verdict) + "</a>";
    if (s.count() > 1)
        t += "<br><span class=\"runs\">" + std::to_string(s.passes()) + "/" + std::to_string(s.count()) + " runs passed</span>";
    t += "</td><td class=\"t name\"><a " + link + ">" + htmlIsolated(r.name) + "</a></td>";
    if (page.severalControllers) t += "<td class=\"t\">" + htmlIsolated(controllerLabel(r)) + "</td>";
    t += "<td class=\"why t\">" + htmlEscaped(reasonOf(s)) + "</td>";
    t += numberCell(s.simulatedSeconds().median, kSecondsDecimals);
    for (const FigureRow& f : kFigureTable)
        if (f.shown & kInPageTable) t += numberCell(s.figure(f.name).median, f.decimals);
    return t + "<td>" + everyFigure(s) + "</td></tr>\n";
}

}  // namespace

std::string runRowsPart(const PageContext& page) {
    std::string t = "<div class=\"wide\"><table class=\"sortable\" id=\"results\"><thead><tr><th data-numeric>verdict</th><th>scenario</th>";
    if (page.severalControllers) t += "<th>controller</th>";
    t += "<th>why it did not pass</th><th data-numeric>simulated s</th>";
    for (const FigureRow& f : kFigureTable)
        if (f.shown & kInPageTable) t += "<th data-numeric>" + std::string(f.name) + "</th>";
    t += "<th>more</th></tr></thead>\n<tbody>\n";
    bool first = true;
    Verdict last = Verdict::Pass;
    for (const std::size_t i : runsInPageOrder(page.batch)) {
        const Verdict v = page.batch.scenarios[i].verdict();
        // `last` starts as Pass, so without `first` a batch that passed whole would get no anchor
        // for that verdict. Comparing with the previous row alone is enough because
        // runsInPageOrder() keeps the rows of a verdict together.
        t += row(page, i, first || v != last);
        first = false;
        last = v;
    }
    return t + "</tbody></table></div>\n";
}

}  // namespace tb::run
