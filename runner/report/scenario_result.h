#pragma once
// The outcome of one scenario run: verdict, wall time and the run's own, final figures and, for a
// failure, the first failed step. Shared by the engine, the reports and the command line.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/scenario/tolerance.h"

namespace tb::run {

// Figures by name, each a value (NaN: not known), in the order a run reports them.
using Figures = std::vector<std::pair<std::string, double>>;

// The named figure's value; NaN when it is missing.
double figureIn(const Figures& figures, std::string_view name);

// The figures over the stretch of a run that begins at a mark.
struct SegmentResult {
    std::string mark;
    Figures figures;  // as a result's own
    std::vector<std::string> inConditions;  // the figures that conditions read since the mark
};

// A figure of a run beside the same figure in a baseline's run of the same scenario.
struct FigureChange {
    std::string figure;
    double before = 0, after = 0;  // NaN: not known
    std::string allowed;           // the tolerance as the reports show it: "-0.02", "+20%"
    bool regressed = false;        // worse than the tolerance allows
    // Better by more than the tolerance: a change a comparison calls an improvement. Worked out
    // again by each comparison, not kept in result.json.
    bool improved = false;
};

struct ScenarioResult {
    // Regressed: it passed its own steps, but some figure got worse than a baseline allows.
    // Timeout: it did not finish within its run timeout of wall time.
    enum class Verdict { Pass, Fail, ExpectedFailure, UnexpectedPass, Error, Regressed, Timeout };

    std::string name, file;  // the scenario's name and its file's path as given
    std::string description;  // the scenario's own words on what it checks
    std::string controller;   // the controller's command line as written
    std::string controllerName;  // the name it was given on the command line; empty when none
    Verdict verdict = Verdict::Error;
    double wallSeconds = 0;
    std::string clock = "real";   // what the run's time counted: "real" or "lockstep"
    double simulatedSeconds = 0;  // the run's own time when its last cycle began
    Figures figures;  // figure name -> value (NaN: not known)
    std::vector<SegmentResult> segments;  // one for each mark its steps set
    int failedStep = -1;   // 0-based index in the steps; -1: no step failed
    int failedLine = 0;    // the step's line in the file; 0: none
    std::string message;   // why it failed
    // Why a run that did not pass failed, in words a matrix cell holds: "crashed (SIGFPE)",
    // "exited (status 0)" before the scenario ended, "stopped answering", "protocol" (most of
    // its commands were bad ones), "timeout", "error" (the bench's own), "behaviour" (a
    // condition did not hold). Empty for a run that passed.
    std::string failureKind;
    std::string outputDir; // where its files are
    // The files its folder holds beside result.json ("trace.csv", "plot.png", "controller.log",
    // ...): with --artefacts failed, a passed run keeps no trace and no picture.
    std::vector<std::string> artefacts;
    std::vector<std::string> faults;
    // Against --baseline: whether the baseline has this scenario ("" when no baseline was given,
    // "new" when it has not, "compared" when it has), and each figure's change from its run.
    std::string baseline;
    std::vector<FigureChange> baselineChanges;
    // The scenario's own tolerances against a baseline, kept so that a comparison of results
    // judges by them too.
    std::vector<FigureTolerance> tolerances;

    // The figure's value; NaN when it is missing.
    double figure(std::string_view figureName) const;
    // The run's time over the wall time it took: how much faster than real time it ran (NaN
    // before any wall time passed).
    double speedUp() const;
};

// A value with at most `decimals` decimals, or kUnknownFigureText when it is not known (NaN); a
// figure is shown with its own decimals by figureValueText().
std::string figureText(double value, int decimals);

// The name a figure over the stretch from a mark is reported by: "on-sun since acquired".
std::string segmentFigureName(std::string_view figure, std::string_view mark);

// Every verdict, in the enum's order.
inline constexpr ScenarioResult::Verdict kAllVerdicts[] = {
    ScenarioResult::Verdict::Pass, ScenarioResult::Verdict::Fail, ScenarioResult::Verdict::ExpectedFailure,
    ScenarioResult::Verdict::UnexpectedPass, ScenarioResult::Verdict::Error, ScenarioResult::Verdict::Regressed,
    ScenarioResult::Verdict::Timeout};

// "pass", "fail", "expected-failure", "unexpected-pass", "error", "regressed", "timeout".
std::string_view verdictName(ScenarioResult::Verdict v);

// The kinds of failure that are no controller's own doing.
inline constexpr std::string_view kTimeoutKind = "timeout", kErrorKind = "error", kBehaviourKind = "behaviour",
                                  kStoppedAnsweringKind = "stopped answering", kProtocolKind = "protocol";

// The run counts as passed: it passed, or it failed as expected.
bool isSuccess(ScenarioResult::Verdict v);

// "where it failed: why", e.g. "step 3 (line 14): condition 'error < 10' not met within 90s";
// steps are counted from 1. Just the message when no step failed.
std::string failureText(const ScenarioResult& r);

// A run as the reports call it among several controllers' runs: "steady (alice)"; the scenario's
// name alone when the controller has none.
std::string nameWithController(const std::string& scenario, const std::string& controller);

}  // namespace tb::run
