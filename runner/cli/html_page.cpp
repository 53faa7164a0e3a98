#include "runner/cli/html_page.h"

#include <QDir>

#include "runner/cli/exit_status.h"
#include "runner/cli/output_paths.h"
#include "runner/report/html_report.h"
#include "runner/report/html_text.h"

namespace tb::run {

namespace {

const char* const kDefaultPage = "report.html";

// Why the page may not go to the --html path. It replaces only a page of its own: a scenario
// file or anything else a user keeps there stays as it is.
QString namedPageProblem(const QString& path, const QStringList& scenarios) {
    const QString rightForm = "; give the page's file as --html=FILE, or as --html FILE before the scenarios";
    for (const QString& scenario : scenarios)
        if (sameFile(path, scenario)) return "one of the scenario files" + rightForm;
    // Enough to hold the page's first lines.
    constexpr qsizetype kPageStart = 4096;
    const QByteArray start = startOfFile(path, kPageStart);
    if (!start.isEmpty() && !isRunnerPage(start))
        return "already there, and not a page of tracker-bench-run, so it is left alone" + rightForm;
    return reportPathProblem(path);
}

// Why report.html in --out may not be replaced: as for the other files the runner writes there.
QString defaultPageProblem(const QString& path, const QStringList& scenarios) {
    for (const QString& scenario : scenarios)
        if (sameFile(path, scenario)) return "one of the scenario files";
    return earlierRunFileProblem(path);
}

}  // namespace

QString htmlReportPath(const RunnerOptions& o) {
    if (o.noHtml) return {};
    return o.html.isEmpty() ? QDir(o.outDir).filePath(kDefaultPage) : o.html;
}

bool checkHtmlReport(const RunnerOptions& o) {
    const QString path = htmlReportPath(o);
    if (path.isEmpty()) return true;
    if (!o.html.isEmpty()) {
        if (const QString problem = namedPageProblem(path, o.scenarios); !problem.isEmpty()) {
            printError("--html " + path.toStdString() + ": " + problem.toStdString());
            return false;
        }
    } else if (const QString problem = defaultPageProblem(path, o.scenarios); !problem.isEmpty()) {
        printError(path.toStdString() + ": " + problem.toStdString() +
                   ", where the runner writes its page; remove it, choose another --out or give --html FILE");
        return false;
    }
    return true;
}

bool writeHtmlReportFor(const RunnerOptions& o, const BatchResult& batch) {
    const QString path = htmlReportPath(o);
    if (path.isEmpty()) return true;
    QString error;
    if (writeHtmlReport(path, batch, &error)) return true;
    printError("the HTML report could not be written: " + error.toStdString());
    return false;
}

}  // namespace tb::run
