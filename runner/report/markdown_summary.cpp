/*
 * Builds the Markdown text of one invocation and writes it to a file. markdownSummary() joins a
 * marker and totals line, the runs that did not pass, the ranking and the scenarios not started;
 * the helpers for the last three return an empty string when they have nothing to show, so it
 * appends them without asking. Names and reasons go through markdownText() on their way into a
 * cell or line. The marker ties the two ends together: the text starts with it, and
 * isMarkdownSummary() looks for it there.
 */
#include "runner/report/markdown_summary.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "runner/figures/figure_table.h"
#include "runner/files/output_file.h"
#include "runner/report/console_lines.h"
#include "runner/report/controller_ranking.h"
#include "runner/report/runs_not_passed.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

// The summary's first line: hidden where the Markdown is shown, and how a summary of the
// runner's own is told from anyone else's file.
constexpr std::string_view kMarker = "<!-- tracker-bench-run summary -->";

// What Markdown, GitHub's extensions (tables, strikethrough, maths) and inline HTML read as
// markup anywhere in a line.
constexpr std::string_view kMarkup = "\\`*_[]<>|~&$!";

// A link to a run's folder, its path relative to `linksFrom`; the text the same path.
std::string folderLink(const std::string& outputDir, const QString& linksFrom) {
    // A run without a folder leaves its cell empty, and the row keeps its four columns.
    if (outputDir.empty()) return {};
    // With linksFrom /ci/out, the folder /ci/out/runs/a b becomes "runs/a b/", which still holds
    // when the whole tree is moved or uploaded.
    const QString path = QDir(linksFrom).relativeFilePath(QString::fromStdString(outputDir)) + '/';
    // The text and the target need different escapes: backslashes for the text, percent codes for
    // the target, where a space or a closing parenthesis would end the link early (runs/a%20b/).
    // Slashes are exempt so that the path keeps its parts.
    return '[' + markdownText(path.toStdString()) + "](" + QUrl::toPercentEncoding(path, "/").toStdString() + ')';
}

std::string runsNotPassedTable(const BatchResult& batch, const QString& linksFrom) {
    const std::vector<RunNotPassed> notPassed = runsNotPassed(batch);
    if (notPassed.empty()) return {};
    // The leading newline leaves a blank line before the heading, which sets the section apart
    // from the text above it.
    std::string md = "\n### Not passed\n\n| Verdict | Run | Reason | Folder |\n|---|---|---|---|\n";
    for (const RunNotPassed& n : notPassed)
        md += "| " + verdictTag(n.run->verdict) + " | " + markdownText(n.label) + " | " + markdownText(n.reason) + " | " +
              folderLink(n.run->outputDir, linksFrom) + " |\n";
    return md;
}

std::string rankingTable(const BatchResult& batch) {
    // A ranking needs at least two controllers to say anything.
    if (batch.controllers().size() < 2) return {};
    std::string md = "\n### Controllers\n\n| Place | Controller | Passed | " + markdownText(batch.rankBy) +
                     " |\n|---:|---|---:|---:|\n";
    // Rows keep the order rankControllers() gives; a controller without a name is shown by its
    // command.
    for (const ControllerStanding& c : rankControllers(batch, batch.rankBy))
        md += "| " + std::to_string(c.place) + " | " + markdownText(c.name.empty() ? c.command : c.name) + " | " +
              std::to_string(c.passes) + '/' + std::to_string(c.scenarios) + " | " +
              markdownText(figureValueText(batch.rankBy, c.figure)) + " |\n";
    return md;
}

// Gives one paragraph such as "Not started, interrupted: a, b"; the controller is added to a name
// only where several ran, since otherwise it tells nothing apart.
std::string notStartedLine(const std::vector<NotStarted>& notStarted, bool severalControllers) {
    if (notStarted.empty()) return {};
    std::string md = "\nNot started, interrupted:";
    for (std::size_t i = 0; i < notStarted.size(); ++i)
        md += (i ? ", " : " ") + markdownText(severalControllers ? nameWithController(notStarted[i].name, notStarted[i].controllerName)
                                                                  : notStarted[i].name);
    return md + '\n';
}

}  // namespace

std::string markdownText(std::string_view s) {
    std::string out;
    // escaped() has to run first: a backslash that it puts in is then itself escaped below and
    // shows as a character, instead of acting as Markdown. So a|b_c comes out with a backslash
    // before the bar and before the underscore.
    for (const char c : escaped(s)) {
        if (kMarkup.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

QByteArray markdownSummary(const BatchResult& batch, const QString& linksFrom, const std::vector<NotStarted>& notStarted) {
    // Nothing may go in front of the marker, or the next invocation would not know its own summary
    // again.
    std::string md = std::string(kMarker) + "\n## Tracker Bench: " + markdownText(totalsLine(batch.scenarios)) + "\n";
    md += runsNotPassedTable(batch, linksFrom);
    md += rankingTable(batch);
    md += notStartedLine(notStarted, batch.controllers().size() > 1);
    return QByteArray::fromStdString(md);
}

bool writeMarkdownSummary(const QString& path, const BatchResult& batch, const std::vector<NotStarted>& notStarted,
                          QString* error) {
    // The links are resolved from where the file lies, not from the working directory, so a
    // relative path is made absolute first.
    const QString linksFrom = QFileInfo(path).absolutePath();
    QString why;
    if (writeOutputFile(path, markdownSummary(batch, linksFrom, notStarted), &why)) return true;
    if (error) *error = path + QStringLiteral(": ") + why;
    return false;
}

// Only the very first bytes count: a marker further down, or a start shorter than the marker, does
// not match.
bool isMarkdownSummary(const QByteArray& start) { return start.startsWith(QByteArray::fromStdString(std::string(kMarker))); }

}  // namespace tb::run
