/*
 * Builds the detailed sections of the page, one for each entry of the batch, and with several
 * controllers nests them in a section for each controller. sectionsPart() first lets allPictures()
 * make the pictures of all entries on a thread pool, then joins the text in order on its own
 * thread, matching pictures to entries by index. For a repeated scenario the reasons, baseline
 * changes and files go run by run, the times are medians, and the pictures are those of the one
 * run pictured() picks. The run folders are looked at while the page is built, so a link or image
 * appears only for a file present at that moment.
 */
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>

#include "runner/figures/figure_table.h"
#include "runner/report/html_picture.h"
#include "runner/report/html_report.h"
#include "runner/report/html_report_parts.h"
#include "runner/report/html_text.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

constexpr int kSecondsDecimals = 1;

// A run's files that the page links to, beside its pictures.
constexpr std::string_view kLinkedFiles[] = {"trace.csv", "trace.csv.gz", "controller.log", "result.json", "runner.log"};

// Why a run did not pass (or failed as expected), in full: "step 3 (line 14): ...".
std::string whyText(const RepeatSummary& s) {
    // The empty string for a pass matters to facts(), which leaves out the failure entry when
    // there is no text.
    if (s.count() == 1) return s.runs().front().verdict == Verdict::Pass ? std::string() : failureText(s.runs().front());
    std::string text;
    for (int i = 0; i < s.count(); ++i) {
        const ScenarioResult& r = s.runs()[static_cast<std::size_t>(i)];
        if (r.verdict == Verdict::Pass) continue;
        // The number counts from 1, as the run column in files() does, so a reader can go from
        // "run 2" here to the second row of files there.
        text += (text.empty() ? "" : "\n") + ("run " + std::to_string(i + 1) + " " + verdictWords(r.verdict)) + ": " +
                failureText(r);
    }
    return text;
}

// The run whose pictures stand for a scenario: its first that did not pass, or its first.
const ScenarioResult& pictured(const RepeatSummary& s) {
    for (const ScenarioResult& r : s.runs())
        if (!isSuccess(r.verdict)) return r;
    // Reached when each run counts as a success. A scenario must hold at least one run, since
    // front() of an empty list is undefined.
    return s.runs().front();
}

// Figures within tolerance are listed beside the regressed ones, so the table can appear for a run
// that did not regress.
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

std::string runFiles(const PageContext& page, const ScenarioResult& run) {
    std::string links;
    const QDir dir(QString::fromStdString(run.outputDir));
    for (std::string_view name : kLinkedFiles) {
        const QString file = dir.filePath(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        // A QDir made from an empty path means the current directory, so without the first test a
        // file that happens to lie there would be linked as the run's.
        if (run.outputDir.empty() || !QFileInfo(file).isFile()) continue;
        links += (links.empty() ? "" : " · ") + std::string("<a href=\"") + relativeHref(page.pageDir, file) + "\">" +
                 std::string(name) + "</a>";
    }
    return links.empty() ? "none" : links;
}

// The picture as the page shows it: its copy held in the page, or the file beside the page,
// shown at the copy's size and loaded once it is scrolled to.
std::string pictureElement(const PageContext& page, const QString& file, int maxWidth, const std::string& alt) {
    // `alt` goes into the markup as it is, so the caller must escape it. An empty result tells the
    // caller that there is no picture to show, be it a file that is absent or one that cannot be
    // read as an image.
    std::string src;
    QSize size;
    if (page.picturesHeld) {
        const auto picture = embedPicture(file, maxWidth);
        if (!picture) return {};
        src = picture->dataUri;
        size = QSize(picture->width, picture->height);
    } else {
        if (!QFileInfo(file).isFile()) return {};
        // The reader takes the size without decoding the pixels, which keeps a page of many linked
        // pictures quick to build.
        size = QImageReader(file).size();
        if (!size.isValid()) return {};
        // Keeps the proportions in whole numbers: 1920 by 1080 with a limit of 960 becomes 960 by
        // 1080 * 960 / 1920 = 540. A narrower picture keeps its size, as it does in
        // embedPicture().
        if (size.width() > maxWidth) size = QSize(maxWidth, size.height() * maxWidth / size.width());
        src = relativeHref(page.pageDir, file);
    }
    // With both dimensions given, the browser reserves the space before a picture loads, so a jump
    // to a section further down does not shift as pictures arrive.
    return "<img src=\"" + src + "\" width=\"" + std::to_string(size.width()) + "\" height=\"" + std::to_string(size.height()) +
           "\" loading=\"lazy\" alt=\"" + alt + "\">";
}

std::string pictures(const PageContext& page, const ScenarioResult& run) {
    // As in runFiles(), an empty folder name would otherwise be taken for the current directory.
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
    // The order is needed, not just pleasing: failure.png must come before final.png, because its
    // turn sets the flag that leaves final.png out.
    for (const Shown& p : {Shown{"failure.png", "The failing moment", kPageScreenshotWidth}, Shown{"plot.png", "Plot", kPagePlotWidth},
                           Shown{"final.png", "Final screenshot", kPageScreenshotWidth}}) {
        const QString file = dir.filePath(p.file);
        if (failureShown && std::string_view(p.file) == "final.png") continue;
        const std::string image = pictureElement(page, file, p.width, std::string(p.what) + " of " + htmlEscaped(run.name));
        // Skipping here also leaves failureShown unset when failure.png cannot be shown, so the
        // final screenshot then appears as a picture of its own.
        if (image.empty()) continue;
        const std::string href = relativeHref(page.pageDir, file);
        std::string caption = std::string(p.what) + ": <a href=\"" + href + "\">" + p.file + "</a>";
        if (std::string_view(p.file) == "failure.png") {
            failureShown = true;
            if (QFileInfo(dir.filePath("final.png")).isFile())
                caption += " (the end: <a href=\"" + relativeHref(page.pageDir, dir.filePath("final.png")) + "\">final.png</a>)";
        }
        out += "<figure><a href=\"" + href + "\">" + image + "</a><figcaption>" + caption + "</figcaption></figure>\n";
    }
    return out.empty() ? std::string() : "<div class=\"pictures\">\n" + out + "</div>\n";
}

// Names, faults and the baseline note come from the representative run, while the times are
// medians over all runs and whyText() goes through each of them.
std::string facts(const RepeatSummary& s) {
    const ScenarioResult& r = s.representative();
    std::string sec = "<dl class=\"facts\">\n<dt>File</dt><dd>" + codeText(r.file) + "</dd>\n";
    sec += "<dt>Controller</dt><dd>" + codeText(r.controller) + "</dd>\n";
    sec += "<dt>Time</dt><dd>" + secondsText(s.wallSeconds().median) + " " + htmlEscaped(r.clock);
    if (r.clock != "real") sec += " (" + secondsText(s.simulatedSeconds().median) + " simulated)";
    if (s.count() > 1) sec += ", median of " + std::to_string(s.count()) + " runs";
    sec += "</dd>\n";
    if (const std::string why = whyText(s); !why.empty()) {
        // The file and line are put in front for a single run only. Repeats may fail at different
        // lines, and `r` is just one of them, so its line would be wrong for the others.
        const std::string where = r.failedLine > 0 && s.count() == 1 ? r.file + ":" + std::to_string(r.failedLine) + ": " : "";
        sec += "<dt>" + std::string(s.verdict() == Verdict::ExpectedFailure ? "Failed as expected" : "Failed") +
               "</dt><dd class=\"description\">" + htmlEscaped(where + why) + "</dd>\n";
    }
    sec += "<dt>Faults injected</dt><dd>";
    if (r.faults.empty()) sec += "none";
    for (std::size_t i = 0; i < r.faults.size(); ++i) sec += (i ? "<br>" : "") + codeText(r.faults[i]);
    sec += "</dd>\n";
    if (r.baseline == "new") sec += "<dt>Baseline</dt><dd>new: not in the baseline</dd>\n";
    return sec + "</dl>\n";
}

std::string files(const PageContext& page, const RepeatSummary& s) {
    if (s.count() == 1) return "<p>Files: " + runFiles(page, s.runs().front()) + "</p>\n";
    std::string t = "<div class=\"wide\"><table><thead><tr><th>run</th><th>verdict</th><th>wall s</th><th>files</th></tr></thead>"
                    "<tbody>\n";
    for (int i = 0; i < s.count(); ++i) {
        const ScenarioResult& run = s.runs()[static_cast<std::size_t>(i)];
        t += "<tr><td class=\"n\">" + std::to_string(i + 1) + "</td><td>" + verdictBadge(run.verdict) + "</td>" +
             numberCell(run.wallSeconds, kSecondsDecimals) + "<td>" + runFiles(page, run) + "</td></tr>\n";
    }
    return t + "</tbody></table></div>\n";
}

// The parameter hides the function pictures() in this body: it is the finished HTML that
// allPictures() made for the same index, and it may be empty.
std::string runSection(const PageContext& page, std::size_t index, const std::string& pictures) {
    const RepeatSummary& s = page.batch.scenarios[index];
    const ScenarioResult& r = s.representative();
    std::string sec = "<section class=\"scenario\" id=\"" + runAnchor(index) + "\">\n<h3>" + htmlIsolated(r.name);
    if (page.severalControllers) sec += " with " + htmlIsolated(controllerLabel(r));
    sec += " " + verdictBadge(s.verdict()) + "</h3>\n";
    if (!r.description.empty()) sec += "<p class=\"description\">" + htmlEscaped(r.description) + "</p>\n";
    sec += facts(s);
    // Each run is compared with the baseline by itself, so a repeated scenario can get several
    // tables, each headed by its run's number, and runs without changes get none.
    for (int i = 0; i < s.count(); ++i) {
        const ScenarioResult& run = s.runs()[static_cast<std::size_t>(i)];
        if (run.baselineChanges.empty()) continue;
        sec += "<h4>Against the baseline" + (s.count() > 1 ? ", run " + std::to_string(i + 1) : std::string()) + "</h4>\n";
        sec += changesTable(run);
    }
    return sec + pictures + files(page, s) + "</section>\n";
}

// The pictures of every run, made side by side: reading and shrinking them is most of the page's
// work.
std::vector<std::string> allPictures(const PageContext& page) {
    // Sized before any task starts and not resized after: each task writes to its own element, so
    // they need no lock, but growing the vector would move the elements under them.
    std::vector<std::string> out(page.batch.scenarios.size());
    QThreadPool pool;
    for (std::size_t i = 0; i < out.size(); ++i)
        pool.start([&page, i, &out] { out[i] = pictures(page, pictured(page.batch.scenarios[i])); });
    // Without this wait `out` could be returned while tasks are still writing to it.
    pool.waitForDone();
    return out;
}

// A controller's standing, its command line, and a line for each of its runs leading to it.
std::string controllerHead(const PageContext& page, std::size_t controller, const std::vector<std::size_t>& runs) {
    // The binding makes its own copy of the pair, so name and command stay valid even if the list
    // from controllers() is a temporary.
    const auto [name, command] = page.batch.controllers()[controller];
    // This section element is left open on purpose: sectionsPart() puts the runs' sections inside
    // it and then adds the closing tag.
    std::string sec = "<section class=\"controller\" id=\"" + controllerAnchor(controller) + "\">\n<h2>" +
                      (name.empty() ? codeText(command) : htmlIsolated(name)) + "</h2>\n<p>" + codeText(command);
    int passes = 0;
    // Each true adds 1. Entries are counted, not their repeats, so a scenario run five times adds
    // at most 1, in line with the total from runs.size().
    for (const std::size_t i : runs) passes += isSuccess(page.batch.scenarios[i].verdict());
    sec += ": " + std::to_string(passes) + " of " + std::to_string(runs.size()) + " passed.</p>\n<ul class=\"runs-of\">\n";
    for (const std::size_t i : runs) {
        const RepeatSummary& s = page.batch.scenarios[i];
        sec += "<li><a href=\"#" + runAnchor(i) + "\">" + verdictBadge(s.verdict()) + " " + htmlIsolated(s.representative().name) +
               "</a>";
        // An expected failure is named apart so that its line tells the failure too, even where
        // isSuccess() accepts it.
        if (!isSuccess(s.verdict()) || s.verdict() == Verdict::ExpectedFailure)
            sec += ": " + htmlEscaped(failureText(pictured(s)));
        sec += "</li>\n";
    }
    return sec + "</ul>\n";
}

}  // namespace

std::string sectionsPart(const PageContext& page) {
    const std::vector<std::string> shown = allPictures(page);
    if (!page.severalControllers) {
        std::string out = "<h2>Scenarios</h2>\n";
        // `shown` has one element for each entry in the batch's order, so the same index serves
        // both.
        for (std::size_t i = 0; i < page.batch.scenarios.size(); ++i) out += runSection(page, i, shown[i]);
        return out;
    }
    const auto controllers = page.batch.controllers();
    std::vector<std::vector<std::size_t>> runsOf(controllers.size());
    for (std::size_t i = 0; i < page.batch.scenarios.size(); ++i) {
        const ScenarioResult& r = page.batch.scenarios[i].representative();
        // The index must lie within runsOf, which holds because the name and command come from the
        // batch's own entries, the source of controllers(). Entries are added in rising order, so
        // each controller keeps the scenarios' order: if entries 0 to 3 alternate between two
        // controllers, the lists are 0, 2 and 1, 3.
        runsOf[controllerIndex(page.batch, r.controllerName, r.controller)].push_back(i);
    }
    std::string out;
    for (std::size_t c = 0; c < controllers.size(); ++c) {
        out += controllerHead(page, c, runsOf[c]);
        for (const std::size_t i : runsOf[c]) out += runSection(page, i, shown[i]);
        // Closes the section that controllerHead() opened.
        out += "</section>\n";
    }
    return out;
}

}  // namespace tb::run
