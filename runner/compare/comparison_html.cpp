/*
 * Builds the comparison page as one string, from the top down. comparisonPage() puts the summary
 * line first, then runsTable() on the batches themselves, overview() with a row for each scenario,
 * and scenarioSection() once for each. The overview's links reach the sections because both pass
 * the scenario's index to anchor(). Batches, labels and each scenario's runs share one order, and
 * a column for the change appears only with more than one label, a test that headings and rows
 * both make.
 */
#include "runner/compare/comparison_html.h"

#include <cmath>

#include "runner/compare/comparison_text.h"
#include "runner/report/html_text.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {


// The text goes in as it is, so that links and badges keep their markup, while the sort key is
// escaped here. The key lets a cell sort by something other than what it shows.
std::string cell(const std::string& text, const std::string& sortKey = {}, bool number = false) {
    std::string td = "<td";
    if (number) td += " class=\"n\"";
    // A number gets the attribute even with an empty key; other cells without a key have none.
    if (!sortKey.empty() || number) td += " data-v=\"" + htmlEscaped(sortKey) + '"';
    return td + '>' + text + "</td>";
}

// The headings must give as many columns as the rows below: one for `first`, one for each label
// and one more for the change, so two labels make four.
std::string headings(const std::string& first, const std::vector<std::string>& labels, bool numeric) {
    std::string row = "<thead><tr><th>" + htmlEscaped(first) + "</th>";
    for (const std::string& label : labels)
        row += std::string(numeric ? "<th data-numeric>" : "<th>") + htmlEscaped(label) + "</th>";
    if (labels.size() > 1) row += "<th>change</th>";
    return row + "</tr></thead>\n";
}

// Where a run did not run the scenario.
const char* const kAbsent = "<td>&ndash;</td>";

std::string runsTable(const std::vector<BatchResult>& batches, const std::vector<std::string>& labels) {
    std::string t = "<div class=\"wide\"><table>\n<thead><tr><th>run</th><th>started</th><th>clock</th>"
                    "<th>controllers</th><th>scenarios</th><th>version</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const BatchResult& b = batches[i];
        std::string controllers;
        for (const auto& [name, command] : b.controllers())
            controllers += (controllers.empty() ? "" : "<br>") + (name.empty() ? std::string() : htmlIsolated(name) + ": ") +
                           "<code>" + htmlEscaped(command) + "</code>";
        std::string totals = counted(static_cast<long long>(b.scenarios.size()), "scenario");
        const std::vector<int> counts = b.totals();
        const char* separator = ": ";
        // counts[v] is taken as the number for kAllVerdicts[v], so the two must keep the same
        // order; verdicts with no scenario are left out.
        for (std::size_t v = 0; v < counts.size(); ++v)
            if (counts[v]) {
                totals += separator + std::to_string(counts[v]) + ' ' + verdictWords(kAllVerdicts[v]);
                separator = ", ";
            }
        t += "<tr><td>" + htmlEscaped(labels[i]) + "</td><td>" + htmlEscaped(b.started) + "</td><td>" +
             htmlEscaped(b.clock()) + "</td><td>" + controllers + "</td><td>" + totals + "</td><td>" +
             htmlEscaped(b.version) + "</td></tr>\n";
    }
    return t + "</tbody></table></div>\n";
}

// How the scenario changed, a change for the worse marked as a regression is.
std::string changeOf(const ComparedScenario& s) {
    const ScenarioChange change = s.judgement.change;
    if (change == ScenarioChange::AsBefore) return {};
    const std::string name(changeName(change));
    return isWorse(change) ? "<span class=\"verdict v-regressed\">" + name + "</span>" : name;
}

// Counts from 1: the first scenario, index 0, gets "s1".
std::string anchor(std::size_t index) { return "s" + std::to_string(index + 1); }

std::string overview(const Comparison& c, const std::vector<std::string>& labels) {
    std::string t = "<div class=\"wide\"><table class=\"sortable\" id=\"results\">\n" + headings("scenario", labels, false) +
                    "<tbody>\n";
    for (std::size_t i = 0; i < c.scenarios.size(); ++i) {
        const ComparedScenario& s = c.scenarios[i];
        const bool worse = isWorse(s.judgement.change);
        t += worse ? "<tr class=\"regressed\">" : "<tr>";
        // Sorts by the plain name, as the cell itself holds a link.
        t += cell("<a href=\"#" + anchor(i) + "\">" + htmlIsolated(comparedName(s)) + "</a>", comparedName(s));
        for (const RepeatSummary* run : s.runs)
            t += run ? cell(verdictBadge(run->verdict()), std::string(verdictName(run->verdict()))) : kAbsent;
        // A scenario that is as before shows an empty cell but still passes its change's name as
        // the key.
        if (labels.size() > 1) t += cell(changeOf(s), std::string(changeName(s.judgement.change)));
        t += "</tr>\n";
    }
    return t + "</tbody></table></div>\n";
}

std::string scenarioSection(const ComparedScenario& s, std::size_t index, const std::vector<std::string>& labels) {
    std::string sec = "<h3 id=\"" + anchor(index) + "\">" + htmlIsolated(comparedName(s)) + "</h3>\n";
    sec += "<div class=\"wide\"><table>\n" + headings("figure", labels, true) + "<tbody>\n<tr><td>verdict</td>";
    for (const RepeatSummary* run : s.runs) sec += run ? "<td>" + verdictBadge(run->verdict()) + "</td>" : kAbsent;
    if (labels.size() > 1) sec += "<td>" + changeOf(s) + "</td>";
    sec += "</tr>\n";
    for (const std::string& figure : s.figures) {
        const FigureChange* beyond = s.beyondTolerance(figure);
        // Only a change for the worse colours the row; an improvement is told in words alone.
        const FigureChange* regression = beyond && beyond->regressed ? beyond : nullptr;
        std::string row = std::string(regression ? "<tr class=\"regressed\">" : "<tr>") + "<td>" + htmlEscaped(figure) + "</td>";
        for (std::size_t i = 0; i < s.runs.size(); ++i)
            row += s.runs[i] ? cell(figureValueText(figure, s.median(i, figure)), sortValue(s.median(i, figure)), true) : kAbsent;
        if (labels.size() > 1) {
            // First against last, whatever lies between. The text is empty when either median is
            // NaN or both are equal, which leaves the cell blank unless the figure is beyond its
            // tolerance.
            std::string change = htmlEscaped(differenceText(figure, s.median(0, figure), s.median(s.runs.size() - 1, figure)));
            if (regression)
                change += " <span class=\"verdict v-regressed\">regressed</span> (" + htmlEscaped(regressionReason(*regression)) + ')';
            else if (beyond)
                change += " improved";
            row += "<td class=\"n\">" + change + "</td>";
        }
        sec += row + "</tr>\n";
    }
    return sec + "</tbody></table></div>\n";
}

}  // namespace

std::string comparisonPage(const Comparison& c, const std::vector<BatchResult>& batches,
                           const std::vector<std::string>& labels) {
    std::string title = "tracker-bench-run compare";
    for (const std::string& label : labels) title += ' ' + label;
    std::string page = pageStart(title);
    page += "<h1>Comparison of " + counted(static_cast<long long>(labels.size()), "run") + "</h1>\n";
    page += "<p>" + htmlEscaped(comparisonSummary(c, labels)) + "</p>\n";
    page += "<h2>Runs</h2>\n" + runsTable(batches, labels);
    page += "<h2>Scenarios</h2>\n" + overview(c, labels);
    page += "<h2>Figures</h2>\n<p>Each figure is the median over a scenario's runs; the change is from the first "
            "run to the last, and a regression is a change worse than the figure's tolerance. Figures are held "
            "against each other only where both runs went to the scenario's end.</p>\n";
    // The place in c.scenarios is what the overview's links were built from, so both loops must go
    // over the same list in the same order.
    for (std::size_t i = 0; i < c.scenarios.size(); ++i) page += scenarioSection(c.scenarios[i], i, labels);
    return page + pageEnd(sortingScript());
}

}  // namespace tb::run
