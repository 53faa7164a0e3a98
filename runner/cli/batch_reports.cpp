/*
 * Takes a batch's output from checked paths to an exit status. prepareOutputs makes and locks
 * --out and looks at the places the reports will go, which runBatch has done before anything runs.
 * Once the runs are over, writeBatchReports saves the files one after another through a single
 * lambda that also watches for stop signals. Whether one was lost goes back to the caller, which
 * hands it to batchExitStatus together with the verdicts.
 */
#include "runner/cli/batch_reports.h"

#include <QDir>
#include <functional>

#include "runner/cli/exit_status.h"
#include "runner/cli/html_page.h"
#include "runner/files/output_file.h"
#include "runner/files/output_paths.h"
#include "runner/report/batch_result_json.h"
#include "runner/report/controller_health.h"
#include "runner/report/controller_matrix.h"
#include "runner/report/grade_sheet.h"
#include "runner/report/html_report.h"
#include "runner/report/markdown_summary.h"

namespace tb::run {

bool prepareOutputs(const RunnerOptions& o, OutLock& lock) {
    QString why;
    if (!makeDirectory(o.outDir, &why)) {
        printError("--out " + o.outDir.toStdString() + ": " + why.toStdString());
        return false;
    }
    // The folder has to exist before the lock can be taken in it, and the lock comes before
    // results.json is looked at, so what is found there is found while --out is held.
    if (!lock.take(o.outDir, &why)) {
        printError(why.toStdString());
        return false;
    }
    const QString results = QDir(o.outDir).filePath(kResultsFile);
    if (const QString problem = outFileProblem(results, o.scenarios); !problem.isEmpty()) {
        printError(results.toStdString() + ": " + problem.toStdString() +
                   ", where the runner writes its results; remove it or choose another --out");
        return false;
    }
    // An empty path means the option was not given. The page is not looked at here: runBatch calls
    // checkHtmlReport for it right after.
    if (!o.junit.isEmpty()) {
        if (const QString problem = namedReportProblem(o.junit, o.scenarios, "one of the scenario files",
                                                       "a JUnit report", isJUnitReport, "--junit");
            !problem.isEmpty()) {
            printError("--junit " + o.junit.toStdString() + ": " + problem.toStdString());
            return false;
        }
    }
    if (!o.summary.isEmpty()) {
        if (const QString problem = namedReportProblem(o.summary, o.scenarios, "one of the scenario files",
                                                       "a summary", isMarkdownSummary, "--summary");
            !problem.isEmpty()) {
            printError("--summary " + o.summary.toStdString() + ": " + problem.toStdString());
            return false;
        }
    }
    if (!o.grades.isEmpty()) {
        if (const QString problem = namedReportProblem(o.grades, o.scenarios, "one of the scenario files",
                                                       "a grade sheet", isGradeSheet, "--grades");
            !problem.isEmpty()) {
            printError("--grades " + o.grades.toStdString() + ": " + problem.toStdString());
            return false;
        }
    }
    return true;
}

void printControllerMatrix(const RunnerOptions& o, const BatchResult& batch) {
    // Also returns when no --controller was given and each scenario ran with its own.
    if (o.controllers.size() < 2) return;
    for (const std::string& line : ControllerMatrix(batch).lines()) printLine(line);
    for (const std::string& line : controllerHealthLines(batch)) printLine(line);
}

bool writeBatchReports(const RunnerOptions& o, const BatchResult& batch, const std::vector<NotStarted>& notStarted,
                  StopSignals& stops, const Rubric& rubric) {
    // Only signals that come after this point skip reports, so an interrupted batch still gets
    // them: with a count of 1 on entry everything is written, and a second signal makes it 2 and
    // skips what is left.
    const int stopsBefore = stops.count();
    bool allWritten = true;
    auto write = [&](const std::string& what, const QString& path, const std::function<bool(QString*)>& save) {
        if (stops.count() != stopsBefore) {
            printError("interrupted: " + what + " was not written (" + path.toStdString() + ")");
            allWritten = false;
            return;
        }
        QString error;
        // A failed save does not end the writing: the remaining reports are still tried, and
        // allWritten never goes back to true.
        if (save(&error)) return;
        printError(what + " could not be written: " + error.toStdString());
        allWritten = false;
    };
    const QString results = QDir(o.outDir).filePath(kResultsFile);
    write("the results", results, [&](QString* error) { return saveBatchResult(results, batch, error); });
    if (!o.junit.isEmpty())
        write("the JUnit report", o.junit, [&](QString* error) { return writeJUnit(o.junit, batch, notStarted, error); });
    if (!o.summary.isEmpty())
        write("the summary", o.summary, [&](QString* error) { return writeMarkdownSummary(o.summary, batch, notStarted, error); });
    if (!o.grades.isEmpty())
        write("the grade sheet", o.grades, [&](QString* error) {
            QString why;
            // The reason comes back without the file's name, so it is put in front for the message
            // that write prints.
            if (writeOutputFile(o.grades, gradeSheetCsv(batch, rubric), &why)) return true;
            *error = o.grades + ": " + why;
            return false;
        });
    if (const QString page = htmlReportPath(o); !page.isEmpty())
        write("the HTML report", page, [&](QString* error) { return writeHtmlReport(page, batch, error); });
    return allWritten;
}

int batchExitStatus(const RunnerOptions& o, const BatchResult& batch, bool reportLost) {
    // A lost report outweighs the verdicts, even when every scenario passed.
    if (reportLost) return kSomeFailed;
    for (const RepeatSummary& s : batch.scenarios) {
        // Grading asks only that every run was judged; a controller's failure is a grade.
        const bool judged = s.verdict() != ScenarioResult::Verdict::Error;
        // A scenario that ran and failed gives kSomeFailed normally but passes this test with
        // --grade; a verdict of Error fails it either way.
        if (o.grade ? !judged : !isSuccess(s.verdict())) return kSomeFailed;
    }
    return kAllPassed;
}

}  // namespace tb::run
