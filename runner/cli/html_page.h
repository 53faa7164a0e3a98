#pragma once
// report.html for an invocation: where it goes (--html FILE, or report.html in --out; none with
// --no-html), looked at before anything runs.

#include <QString>

#include "runner/cli/runner_options.h"
#include "runner/report/batch_result.h"

namespace tb::run {

// Empty with --no-html.
QString htmlReportPath(const RunnerOptions& options);

// Whether the page can go where the options say; false once the reason was named.
bool checkHtmlReport(const RunnerOptions& options);

}  // namespace tb::run
