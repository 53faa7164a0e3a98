#pragma once
// A JUnit XML report of one invocation, for CI, valid against the Jenkins junit-4 schema that
// strict consumers hold reports to: a testsuite per controller (one when the command line named
// none or one), its time the invocation's wall time; one testcase per scenario with the figures
// as "name=value" lines in its system-out, failures with their step and line, expected failures
// and scenarios a stop signal came before as skipped. A scenario run several times is one
// testcase: each figure's min, median and max (e.g. on-sun.min=0.9), the passes and runs, and a
// failure that names each run that did not pass.

#include <QString>
#include <vector>

#include "runner/report/batch_result.h"
#include "runner/report/repeat_summary.h"
#include "runner/report/scenario_result.h"

namespace tb::run {

// A scenario with its controller that a stop signal came before: a skipped testcase.
struct NotStarted {
    std::string name, file, controllerName;
};

// Writes the whole file or, on failure, leaves any previous one as it was.
bool writeJUnit(const QString& path, const std::vector<RepeatSummary>& scenarios, QString* error = nullptr);
bool writeJUnit(const QString& path, const BatchResult& batch, const std::vector<NotStarted>& notStarted,
                QString* error = nullptr);

// The report as text (what writeJUnit writes).
QByteArray junitXml(const BatchResult& batch, const std::vector<NotStarted>& notStarted = {});
// Times taken as the runs' total.
QByteArray junitXml(const std::vector<RepeatSummary>& scenarios, const std::vector<NotStarted>& notStarted = {});
QByteArray junitXml(const std::vector<ScenarioResult>& results);

// Whether a file that begins with `start` (its first few KiB) is a report that writeJUnit wrote:
// only such a file is replaced by a new report.
bool isJUnitReport(const QByteArray& start);

}  // namespace tb::run
