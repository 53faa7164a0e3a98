#pragma once
// A JUnit XML report of one invocation, for CI: one testcase per scenario with the figures as
// properties, failures with their step and line, expected failures as skipped.

#include <QString>
#include <vector>

#include "runner/report/scenario_result.h"

namespace tb::run {

// Writes the whole file or, on failure, leaves any previous one as it was.
bool writeJUnit(const QString& path, const std::vector<ScenarioResult>& results, QString* error = nullptr);

// The report as text (what writeJUnit writes).
QByteArray junitXml(const std::vector<ScenarioResult>& results);

}  // namespace tb::run
