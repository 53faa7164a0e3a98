/*
 * Puts the whole report together as one string and writes it out, and holds the small helpers the
 * page's parts share for cells, anchors, controller indices and the order of verdicts. page()
 * builds one PageContext first and hands it to the parts in reading order: summary, rows, matrix
 * and ranking when there are several controllers, then the sections that the earlier links lead
 * to. Links and the ids they point at are made by the same anchor functions, so a change to one of
 * these reaches both ends.
 */
#include "runner/report/html_report.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "runner/files/output_file.h"
#include "runner/report/console_lines.h"
#include "runner/report/controller_matrix.h"
#include "runner/report/html_report_parts.h"
#include "runner/report/html_text.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

// The order the rows come in by default: what a reader must look at first, first.
constexpr Verdict kVerdictOrder[] = {Verdict::Fail,     Verdict::Error,           Verdict::Timeout, Verdict::UnexpectedPass,
                                     Verdict::Regressed, Verdict::ExpectedFailure, Verdict::Pass};
// A verdict added to kAllVerdicts stops the build here until kVerdictOrder grows too; without a
// place in it, verdictRank() would return the array's length.
static_assert(std::size(kVerdictOrder) == std::size(kAllVerdicts));

}  // namespace

std::string numberCell(double value, int decimals) {
    return "<td class=\"n\" data-v=\"" + sortValue(value) + "\">" + figureText(value, decimals) + "</td>";
}

std::string secondsText(double seconds) { return figureText(seconds, 1) + " s"; }

std::string codeText(const std::string& text) { return "<code>" + htmlEscaped(text) + "</code>"; }

// The number is the run's index in the batch, not its place among the sorted rows, so reordering
// the rows breaks no link.
std::string runAnchor(std::size_t run) { return "s-" + std::to_string(run); }
std::string controllerAnchor(std::size_t controller) { return "c-" + std::to_string(controller); }
// The filter script reads the name back from the address with [a-z-]+, so a verdict's name must
// keep to small letters and hyphens.
std::string verdictAnchor(Verdict v) { return "verdict=" + std::string(verdictName(v)); }

// Name and command must both match. A pair that is not in the batch yields controllers.size(), one
// past the last index, so callers should pass values taken from the batch itself.
std::size_t controllerIndex(const BatchResult& batch, const std::string& name, const std::string& command) {
    const auto controllers = batch.controllers();
    const auto it = std::find(controllers.begin(), controllers.end(), std::pair{name, command});
    return static_cast<std::size_t>(it - controllers.begin());
}

std::string controllerLabel(const ScenarioResult& r) { return r.controllerName.empty() ? r.controller : r.controllerName; }

int verdictRank(Verdict v) {
    return static_cast<int>(std::find(std::begin(kVerdictOrder), std::end(kVerdictOrder), v) - std::begin(kVerdictOrder));
}

std::vector<std::size_t> runsInPageOrder(const BatchResult& batch) {
    std::vector<std::size_t> order(batch.scenarios.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The sort has to be stable to keep the batch's order within a verdict: Pass, Fail, Pass, Fail
    // at 0 to 3 come out as 1, 3, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return verdictRank(batch.scenarios[a].verdict()) < verdictRank(batch.scenarios[b].verdict());
    });
    return order;
}

// Only a reference to the batch is kept, so the batch must outlive the report.
HtmlReport::HtmlReport(const BatchResult& batch, QString pageDir) : batch_(batch), pageDir_(std::move(pageDir)) {}

std::string HtmlReport::page() const {
    // The values follow the order of PageContext's fields, two of them bools that the compiler
    // would let change places. At the limit of 50, a batch of 50 runs holds its pictures and one
    // of 51 links them.
    const PageContext context{batch_, pageDir_, batch_.controllers().size() > 1,
                              batch_.scenarios.size() <= kRunsWithPicturesHeld};
    std::string page = pageStart("tracker-bench-run: " + totalsLine(batch_.scenarios), reportStyle(), !context.picturesHeld);
    page += "<main>\n" + header() + summaryPart(context) + runRowsPart(context);
    if (context.severalControllers) {
        const ControllerMatrix matrix(batch_);
        page += matrixPart(context, matrix) + rankingPart(context, matrix);
    }
    page += sectionsPart(context);
    return page + "</main>\n" + pageEnd(reportScript());
}

std::string HtmlReport::header() const {
    std::string h = "<header>\n<h1>tracker-bench-run report</h1>\n<dl class=\"facts line\">\n";
    h += "<dt>Started</dt><dd>" + htmlEscaped(batch_.started) + "</dd>\n";
    h += "<dt>Clock</dt><dd>" + htmlEscaped(batch_.clock()) + "</dd>\n";
    h += "<dt>Wall time</dt><dd>" + secondsText(batch_.wallSeconds) + "</dd>\n";
    const auto controllers = batch_.controllers();
    if (controllers.size() == 1) {
        const auto& [name, command] = controllers.front();
        h += "<dt>Controller</dt><dd>" + (name.empty() ? std::string() : htmlIsolated(name) + ": ") + codeText(command) + "</dd>\n";
    } else {
        // Their command lines are in their sections: a class's thirty would fill the first screen.
        h += "<dt>Controllers</dt><dd>" + std::to_string(controllers.size()) + "</dd>\n";
    }
    h += "<dt>Runner</dt><dd>tracker-bench-run " + htmlEscaped(batch_.version) + "</dd>\n</dl>\n</header>\n";
    return h;
}

bool writeHtmlReport(const QString& path, const BatchResult& batch, QString* error) {
    // The folder comes from the absolute path, so links are worked out from the page's real place
    // even when `path` is relative.
    const HtmlReport report(batch, QFileInfo(path).absolutePath());
    QString why;
    if (writeOutputFile(path, QByteArray::fromStdString(report.page()), &why)) return true;
    if (error) *error = path + QStringLiteral(": ") + why;
    return false;
}

}  // namespace tb::run
