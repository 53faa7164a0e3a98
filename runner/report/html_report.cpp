#include "runner/report/html_report.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <utility>

#include "runner/figures/figure_table.h"
#include "runner/report/console_lines.h"
#include "runner/report/controller_matrix.h"
#include "runner/report/html_picture.h"
#include "runner/report/html_text.h"
#include "runner/files/output_file.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

// For times in seconds.
constexpr int kSecondsDecimals = 1;

// A run's files that the page links to, beside its pictures.
constexpr std::string_view kLinkedFiles[] = {"trace.csv", "trace.csv.gz", "controller.log", "result.json", "runner.log"};

std::string seconds(double s) { return figureText(s, kSecondsDecimals) + " s"; }

// A number in a table: right-aligned, sorted by its every digit.
std::string numberCell(double value, int decimals) {
    return "<td class=\"n\" data-v=\"" + sortValue(value) + "\">" + figureText(value, decimals) + "</td>";
}

std::string code(const std::string& text) { return "<code>" + htmlEscaped(text) + "</code>"; }

// The verdict with its place in kAllVerdicts to sort by.
std::string verdictCell(const RepeatSummary& s) {
    std::string cell = "<td data-v=\"" + std::to_string(static_cast<int>(s.verdict())) + "\">" + verdictBadge(s.verdict());
    if (s.count() > 1)
        cell += "<br><span class=\"runs\">" + std::to_string(s.passes()) + "/" + std::to_string(s.count()) + " runs passed</span>";
    return cell + "</td>";
}

// Why a run did not pass (or failed as expected): where and what, "step 3 (line 14): ...".
std::string whyText(const ScenarioResult& r) {
    if (r.verdict == Verdict::Pass) return {};
    return failureText(r);
}

// The same for all runs of a scenario: each run that did not simply pass, by its number.
std::string whyText(const RepeatSummary& s) {
    if (s.count() == 1) return whyText(s.runs().front());
    std::string text;
    for (int i = 0; i < s.count(); ++i) {
        const ScenarioResult& r = s.runs()[static_cast<std::size_t>(i)];
        if (r.verdict == Verdict::Pass) continue;
        text += (text.empty() ? "" : "\n") + ("run " + std::to_string(i + 1) + " " + verdictWords(r.verdict)) + ": " +
                failureText(r);
    }
    return text;
}

// The run whose pictures stand for a scenario: its first that did not pass, or its first.
const ScenarioResult& pictured(const RepeatSummary& s) {
    for (const ScenarioResult& r : s.runs())
        if (!isSuccess(r.verdict)) return r;
    return s.runs().front();
}

std::string changesTable(const ScenarioResult& r) {
    std::string t = "<div class=\"wide\"><table class=\"changes\"><thead><tr><th>figure</th><th>before</th><th>after</th>"
                    "<th>allowed</th><th>change</th></tr></thead><tbody>\n";
    for (const FigureChange& c : r.baselineChanges) {
        const int decimals = figureDecimals(c.figure);
        t += std::string(c.regressed ? "<tr class=\"regressed\">" : "<tr>") + "<td>" + htmlEscaped(c.figure) + "</td>" +
             numberCell(c.before, decimals) + numberCell(c.after, decimals) + "<td>" + htmlEscaped(c.allowed) + "</td><td>" +
             (c.regressed ? "<span class=\"verdict v-regressed\">regressed</span>" : "within tolerance") + "</td></tr>\n";
    }
    return t + "</tbody></table></div>\n";
}

}  // namespace

HtmlReport::HtmlReport(const BatchResult& batch, QString pageDir)
    : batch_(batch), pageDir_(std::move(pageDir)), severalControllers_(batch.controllers().size() > 1) {}

std::string HtmlReport::controllerLabel(const ScenarioResult& r) const {
    return r.controllerName.empty() ? r.controller : r.controllerName;
}

std::string HtmlReport::page() const {
    std::string page = pageStart("tracker-bench-run: " + totalsLine(batch_.scenarios));
    page += header();
    page += scenarioTable();
    if (severalControllers_) {
        const ControllerMatrix matrix(batch_);
        page += controllerMatrix(matrix) + ranking(matrix);
    }
    page += "<h2>Scenarios</h2>\n";
    const std::vector<std::string> pictures = allPictures();
    for (std::size_t i = 0; i < batch_.scenarios.size(); ++i) page += scenarioSection(i, pictures[i]);
    return page + pageEnd(sortingScript());
}

std::string HtmlReport::header() const {
    std::string h = "<header>\n<h1>tracker-bench-run report</h1>\n<ul class=\"totals\">";
    const std::vector<int> totals = batch_.totals();
    for (std::size_t i = 0; i < totals.size(); ++i) {
        const Verdict v = kAllVerdicts[i];
        // The two that every batch speaks of, and any other that happened.
        if (totals[i] || v == Verdict::Pass || v == Verdict::Fail)
            h += "<li>" + verdictBadge(v) + " " + std::to_string(totals[i]) + "</li>";
    }
    h += "</ul>\n<p>" + htmlEscaped(totalsLine(batch_.scenarios)) + "</p>\n<dl class=\"facts\">\n";
    h += "<dt>Started</dt><dd>" + htmlEscaped(batch_.started) + "</dd>\n";
    h += "<dt>Clock</dt><dd>" + htmlEscaped(batch_.clock()) + "</dd>\n";
    h += "<dt>Wall time</dt><dd>" + seconds(batch_.wallSeconds) + "</dd>\n";
    const auto controllers = batch_.controllers();
    h += controllers.size() == 1 ? "<dt>Controller</dt><dd>" : "<dt>Controllers</dt><dd>";
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        const auto& [name, command] = controllers[i];
        if (i) h += "<br>";
        if (!name.empty()) h += htmlIsolated(name) + ": ";
        h += code(command);
    }
    h += "</dd>\n<dt>Runner</dt><dd>tracker-bench-run " + htmlEscaped(batch_.version) + "</dd>\n</dl>\n</header>\n";
    return h;
}

std::string HtmlReport::scenarioTable() const {
    std::string t = "<h2>Results</h2>\n<div class=\"wide\"><table class=\"sortable\" id=\"results\"><thead><tr>"
                    "<th>scenario</th>";
    if (severalControllers_) t += "<th>controller</th>";
    t += "<th data-numeric>verdict</th><th data-numeric>wall s</th><th data-numeric>simulated s</th>";
    for (const FigureRow& f : kFigureTable)
        if (f.shown & kInPageTable) t += "<th data-numeric>" + std::string(f.name) + "</th>";
    t += "<th>what failed</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < batch_.scenarios.size(); ++i) {
        const RepeatSummary& s = batch_.scenarios[i];
        const ScenarioResult& r = s.representative();
        t += "<tr><td><a href=\"#s-" + std::to_string(i) + "\">" + htmlIsolated(r.name) + "</a></td>";
        if (severalControllers_) t += "<td>" + htmlIsolated(controllerLabel(r)) + "</td>";
        t += verdictCell(s);
        t += numberCell(s.wallSeconds().median, kSecondsDecimals);
        t += numberCell(s.simulatedSeconds().median, kSecondsDecimals);
        for (const FigureRow& f : kFigureTable)
            if (f.shown & kInPageTable) t += numberCell(s.figure(f.name).median, f.decimals);
        t += "<td class=\"why\">" + htmlEscaped(whyText(s)) + "</td></tr>\n";
    }
    return t + "</tbody></table></div>\n";
}

std::string HtmlReport::controllerMatrix(const ControllerMatrix& m) const {
    const int decimals = figureDecimals(m.figure());
    std::string t = "<h2>Scenarios by controller</h2>\n<p>Each cell: the verdict, why a run failed, and " + htmlEscaped(m.figure()) +
                    ".</p>\n<div class=\"wide\"><table id=\"matrix\"><thead><tr><th>scenario</th>";
    for (const std::string& name : m.controllers()) t += "<th>" + htmlIsolated(name) + "</th>";
    t += "</tr></thead>\n<tbody>\n";
    for (std::size_t s = 0; s < m.scenarios().size(); ++s) {
        t += "<tr><td>" + htmlIsolated(m.scenarios()[s]) + "</td>";
        for (std::size_t c = 0; c < m.controllers().size(); ++c) {
            const ControllerMatrix::Cell& cell = m.cell(s, c);
            std::string kind;
            if (cell.ran && cell.verdictText() != verdictName(cell.verdict)) kind = " <span class=\"kind\">" + htmlEscaped(cell.kind) + "</span>";
            t += "<td>" + (cell.ran ? verdictBadge(cell.verdict) + kind + " " + figureText(cell.figure, decimals) : std::string()) + "</td>";
        }
        t += "</tr>\n";
    }
    return t + "</tbody></table></div>\n";
}

std::string HtmlReport::ranking(const ControllerMatrix& m) const {
    const int decimals = figureDecimals(m.figure());
    std::string t = "<h2>Ranking</h2>\n<p>By scenarios passed, then by the mean " + htmlEscaped(m.figure()) +
                    " over the scenarios each controller passed.</p>\n<div class=\"wide\"><table id=\"ranking\"><thead><tr>"
                    "<th>place</th><th>controller</th><th>passed</th><th>" + htmlEscaped(m.figure()) +
                    "</th></tr></thead>\n<tbody>\n";
    for (const ControllerStanding& c : m.ranking()) {
        t += "<tr><td class=\"n\">" + std::to_string(c.place) + "</td><td>" +
             (c.name.empty() ? code(c.command) : htmlIsolated(c.name) + " " + code(c.command)) + "</td><td class=\"n\">" +
             std::to_string(c.passes) + "/" + std::to_string(c.scenarios) + "</td><td class=\"n\">" +
             figureText(c.figure, decimals) + "</td></tr>\n";
    }
    return t + "</tbody></table></div>\n";
}

std::vector<std::string> HtmlReport::allPictures() const {
    std::vector<std::string> pictures(batch_.scenarios.size());
    QThreadPool pool;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        pool.start([this, i, &pictures] { pictures[i] = this->pictures(pictured(batch_.scenarios[i])); });
    pool.waitForDone();
    return pictures;
}

std::string HtmlReport::scenarioSection(std::size_t index, const std::string& pictures) const {
    const RepeatSummary& s = batch_.scenarios[index];
    const ScenarioResult& r = s.representative();
    std::string sec = "<section class=\"scenario\" id=\"s-" + std::to_string(index) + "\">\n<h3>" + htmlIsolated(r.name);
    if (severalControllers_) sec += " with " + htmlIsolated(controllerLabel(r));
    sec += " " + verdictBadge(s.verdict()) + "</h3>\n";
    if (!r.description.empty()) sec += "<p class=\"description\">" + htmlEscaped(r.description) + "</p>\n";

    sec += "<dl class=\"facts\">\n<dt>File</dt><dd>" + code(r.file) + "</dd>\n";
    sec += "<dt>Controller</dt><dd>" + code(r.controller) + "</dd>\n";
    sec += "<dt>Time</dt><dd>" + seconds(s.wallSeconds().median) + " " + htmlEscaped(r.clock);
    if (r.clock != "real") sec += " (" + seconds(s.simulatedSeconds().median) + " simulated)";
    if (s.count() > 1) sec += ", median of " + std::to_string(s.count()) + " runs";
    sec += "</dd>\n";
    if (const std::string why = whyText(s); !why.empty()) {
        const std::string where = r.failedLine > 0 && s.count() == 1 ? r.file + ":" + std::to_string(r.failedLine) + ": " : "";
        sec += "<dt>" + std::string(s.verdict() == Verdict::ExpectedFailure ? "Failed as expected" : "Failed") +
               "</dt><dd class=\"description\">" + htmlEscaped(where + why) + "</dd>\n";
    }
    sec += "<dt>Faults injected</dt><dd>";
    if (r.faults.empty()) sec += "none";
    for (std::size_t i = 0; i < r.faults.size(); ++i) sec += (i ? "<br>" : "") + code(r.faults[i]);
    sec += "</dd>\n";
    if (r.baseline == "new") sec += "<dt>Baseline</dt><dd>new: not in the baseline</dd>\n";
    sec += "</dl>\n";

    for (int i = 0; i < s.count(); ++i) {
        const ScenarioResult& run = s.runs()[static_cast<std::size_t>(i)];
        if (run.baselineChanges.empty()) continue;
        sec += "<h4>Against the baseline" + (s.count() > 1 ? ", run " + std::to_string(i + 1) : std::string()) + "</h4>\n";
        sec += changesTable(run);
    }

    sec += pictures;
    if (s.count() == 1) {
        sec += "<p>Files: " + runFiles(r) + "</p>\n";
    } else {
        sec += "<div class=\"wide\"><table><thead><tr><th>run</th><th>verdict</th><th>wall s</th><th>files</th></tr></thead>"
               "<tbody>\n";
        for (int i = 0; i < s.count(); ++i) {
            const ScenarioResult& run = s.runs()[static_cast<std::size_t>(i)];
            sec += "<tr><td class=\"n\">" + std::to_string(i + 1) + "</td><td>" + verdictBadge(run.verdict) + "</td>" +
                   numberCell(run.wallSeconds, kSecondsDecimals) + "<td>" + runFiles(run) + "</td></tr>\n";
        }
        sec += "</tbody></table></div>\n";
    }
    return sec + "</section>\n";
}

std::string HtmlReport::runFiles(const ScenarioResult& run) const {
    std::string links;
    const QDir dir(QString::fromStdString(run.outputDir));
    for (std::string_view name : kLinkedFiles) {
        const QString file = dir.filePath(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        if (run.outputDir.empty() || !QFileInfo(file).isFile()) continue;
        links += (links.empty() ? "" : " · ") + std::string("<a href=\"") + relativeHref(pageDir_, file) + "\">" +
                 std::string(name) + "</a>";
    }
    return links.empty() ? "none" : links;
}

std::string HtmlReport::pictures(const ScenarioResult& run) const {
    if (run.outputDir.empty()) return {};
    struct Shown {
        const char* file;
        const char* what;
        int width;
    };
    std::string out;
    const QDir dir(QString::fromStdString(run.outputDir));
    // A failed run ends at its failing cycle, so its end looks as its failure does: that picture is
    // shown once, as the failing moment, with a link to the end's.
    bool failureShown = false;
    for (const Shown& p : {Shown{"failure.png", "The failing moment", kPageScreenshotWidth}, Shown{"plot.png", "Plot", kPagePlotWidth},
                           Shown{"final.png", "Final screenshot", kPageScreenshotWidth}}) {
        const QString file = dir.filePath(p.file);
        if (failureShown && std::string_view(p.file) == "final.png") continue;
        const auto picture = embedPicture(file, p.width);
        if (!picture) continue;
        const std::string href = relativeHref(pageDir_, file);
        std::string caption = std::string(p.what) + ": <a href=\"" + href + "\">" + p.file + "</a>";
        if (std::string_view(p.file) == "failure.png") {
            failureShown = true;
            if (QFileInfo(dir.filePath("final.png")).isFile())
                caption += " (the end: <a href=\"" + relativeHref(pageDir_, dir.filePath("final.png")) + "\">final.png</a>)";
        }
        out += "<figure><a href=\"" + href + "\"><img src=\"" + picture->dataUri + "\" width=\"" +
               std::to_string(picture->width) + "\" height=\"" + std::to_string(picture->height) + "\" alt=\"" + p.what +
               " of " + htmlEscaped(run.name) + "\"></a><figcaption>" + caption + "</figcaption></figure>\n";
    }
    return out.empty() ? std::string() : "<div class=\"pictures\">\n" + out + "</div>\n";
}

bool writeHtmlReport(const QString& path, const BatchResult& batch, QString* error) {
    const HtmlReport report(batch, QFileInfo(path).absolutePath());
    QString why;
    if (writeOutputFile(path, QByteArray::fromStdString(report.page()), &why)) return true;
    if (error) *error = path + QStringLiteral(": ") + why;
    return false;
}

}  // namespace tb::run
