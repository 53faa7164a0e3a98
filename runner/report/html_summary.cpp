#include <algorithm>
#include <utility>

#include "runner/report/console_lines.h"
#include "runner/report/html_report_parts.h"
#include "runner/report/html_text.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

// Each verdict the batch had, in the rows' order, with its count.
std::vector<std::pair<Verdict, int>> verdictsHad(const BatchResult& batch) {
    const std::vector<int> totals = batch.totals();
    std::vector<std::pair<Verdict, int>> had;
    for (std::size_t i = 0; i < totals.size(); ++i)
        // The two that every batch speaks of, and any other that happened.
        if (totals[i] || kAllVerdicts[i] == Verdict::Pass || kAllVerdicts[i] == Verdict::Fail)
            had.emplace_back(kAllVerdicts[i], totals[i]);
    std::stable_sort(had.begin(), had.end(), [](const auto& a, const auto& b) { return verdictRank(a.first) < verdictRank(b.first); });
    return had;
}

}  // namespace

std::string summaryPart(const PageContext& page) {
    const auto had = verdictsHad(page.batch);
    // Each count leads to the first row of its verdict; with script, to a view of those alone.
    std::string s = "<p class=\"summary\">" + htmlEscaped(totalsLine(page.batch.scenarios)) + "</p>\n<ul class=\"totals\">";
    for (const auto& [verdict, count] : had) {
        const std::string total = verdictBadge(verdict) + " " + std::to_string(count);
        if (count == 0) s += "<li>" + total + "</li>";
        else
            s += "<li><a class=\"total\" data-verdict=\"" + std::string(verdictName(verdict)) + "\" href=\"#" + verdictAnchor(verdict) +
                 "\">" + total + "</a></li>";
    }
    s += "<li><a class=\"total\" data-verdict=\"\" href=\"#results\">all " + std::to_string(page.batch.scenarios.size()) +
         "</a></li></ul>\n";

    // Controls that only the script makes work: shown by it.
    s += "<div class=\"filters\" id=\"filters\" hidden><input type=\"search\" id=\"filter\" placeholder=\"filter: scenario, "
         "controller or reason\" aria-label=\"Show the runs whose scenario, controller or reason holds this text\">";
    for (const auto& [verdict, count] : had) {
        if (count == 0) continue;
        s += "<label><input type=\"checkbox\" checked value=\"" + std::string(verdictName(verdict)) + "\"> " +
             verdictWords(verdict) + "</label>";
    }
    return s + "<span id=\"shown\" aria-live=\"polite\"></span></div>\n";
}

}  // namespace tb::run
