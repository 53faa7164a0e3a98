/*
 * Settles where an invocation's HTML page goes and refuses a place it cannot take, with the reason
 * on stderr. An empty path stands for no page, which the check accepts.
 */
#include "runner/cli/html_page.h"

#include <QDir>

#include "runner/cli/exit_status.h"
#include "runner/files/output_paths.h"
#include "runner/report/html_report.h"
#include "runner/report/html_text.h"

namespace tb::run {

namespace {

const char* const kDefaultPage = "report.html";

}  // namespace

QString htmlReportPath(const RunnerOptions& o) {
    if (o.noHtml) return {};
    // A --html path is used as given, not placed under --out: "--out r" alone gives r/report.html,
    // "--out r --html p.html" gives p.html.
    return o.html.isEmpty() ? QDir(o.outDir).filePath(kDefaultPage) : o.html;
}

bool checkHtmlReport(const RunnerOptions& o) {
    const QString path = htmlReportPath(o);
    if (path.isEmpty()) return true;
    if (!o.html.isEmpty()) {
        if (const QString problem = namedReportProblem(path, o.scenarios, "one of the scenario files", "a page",
                                                       isRunnerPage, "--html");
            !problem.isEmpty()) {
            printError("--html " + path.toStdString() + ": " + problem.toStdString());
            return false;
        }
    } else if (const QString problem = outFileProblem(path, o.scenarios); !problem.isEmpty()) {
        // The user never typed this path, so the message says where it comes from.
        printError(path.toStdString() + ": " + problem.toStdString() +
                   ", where the runner writes its page; remove it, choose another --out or give --html FILE");
        return false;
    }
    return true;
}

}  // namespace tb::run
