#pragma once
// The outcome of one scenario run: verdict, wall time, final figures and, for a failure, the
// first failed step. Shared by the engine, the reports and the command line; a run in a child
// process hands it to the parent as JSON.

#include <QJsonObject>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tb::run {

struct ScenarioResult {
    enum class Verdict { Pass, Fail, ExpectedFailure, UnexpectedPass, Error };

    std::string name, file;  // the scenario's name and its file's path as given
    Verdict verdict = Verdict::Error;
    double wallSeconds = 0;
    std::vector<std::pair<std::string, double>> figures;  // figure name -> value (NaN: not known)
    int failedStep = -1;   // 0-based index in the steps; -1: no step failed
    int failedLine = 0;    // the step's line in the file; 0: none
    std::string message;   // why it failed
    std::string outputDir; // where its files are
    std::vector<std::string> faults;

    // The figure's value; NaN when it is missing.
    double figure(std::string_view figureName) const;
};

// "pass", "fail", "expected-failure", "unexpected-pass", "error".
std::string_view verdictName(ScenarioResult::Verdict v);
std::optional<ScenarioResult::Verdict> verdictByName(std::string_view name);

// The run counts as passed: it passed, or it failed as expected.
bool isSuccess(ScenarioResult::Verdict v);

// JSON has no NaN: a figure that is not known is written as null and read back as NaN.
QJsonObject toJson(const ScenarioResult& r);
std::optional<ScenarioResult> fromJson(const QJsonObject& json, QString* error = nullptr);

// result.json of a run, written whole or not at all.
bool saveScenarioResult(const QString& path, const ScenarioResult& r, QString* error = nullptr);
std::optional<ScenarioResult> loadScenarioResult(const QString& path, QString* error = nullptr);

// "where it failed: why", e.g. "step 3 (line 14): condition 'error < 10' not met within 90s";
// steps are counted from 1. Just the message when no step failed.
std::string failureText(const ScenarioResult& r);

// One console line:
//   morning acquisition  PASS  12.3 s  acquired-after=4.2 error-median=2.1 on-sun=0.97 reversals-o=12
// and for a failure the figures are followed by the failure text. The name is padded to nameWidth.
std::string summaryLine(const ScenarioResult& r, int nameWidth = 0);

// The closing line over all runs, e.g. "3 scenarios: 2 passed, 1 failed, 1 expected failure".
std::string totalsLine(const std::vector<ScenarioResult>& results);

}  // namespace tb::run
