/*
 * Loads an earlier batch result and judges the new scenarios against it, printing a line for each
 * and saving its runs' results. The optional baseline links the two steps: left empty when none
 * was asked for, it makes the judging a successful no-op.
 */
#include "runner/cli/against_baseline.h"

#include <QDir>
#include <cstdio>

#include "runner/cli/exit_status.h"
#include "runner/compare/baseline.h"
#include "runner/report/scenario_result_json.h"
#include "runner/report/batch_result_json.h"

namespace tb::run {

// False means that a baseline was asked for and could not be loaded, which has then been printed.
bool readBaseline(const RunnerOptions& o, std::optional<BatchResult>& baseline) {
    if (o.baseline.isEmpty()) return true;
    QString error;
    baseline = loadBatchResult(o.baseline, &error);
    if (!baseline) printError("--baseline: " + error.toStdString());
    return baseline.has_value();
}

bool judgeAgainstBaseline(const std::optional<BatchResult>& baseline, std::vector<RepeatSummary>& scenarios,
                          ArtefactsKept kept) {
    if (!baseline) return true;
    // All are judged before the loop changes any; judgements[i] belongs to scenarios[i].
    const std::vector<Judgement> judgements = judgeAgainstBaseline(*baseline, scenarios);
    bool written = true;
    for (std::size_t i = 0; i < scenarios.size(); ++i) {
        RepeatSummary& s = scenarios[i];
        printLine(baselineLine(s, judgements[i], *baseline));
        std::vector<ScenarioResult> runs = s.runs();
        for (ScenarioResult& r : runs) {
            if (r.outputDir.empty()) continue;
            const QString dir = QString::fromStdString(r.outputDir);
            if (kept == ArtefactsKept::Failed && r.verdict == ScenarioResult::Verdict::Pass) {
                // A failed removal is printed but does not make the function return false, unlike
                // a failed save.
                if (const std::string why = removeBulkyArtefacts(dir); !why.empty())
                    printError("a passed run's traces and pictures could not all be removed: " + why);
                // Listed again from the directory, so that the saved result matches what is left,
                // even after a partial removal.
                r.artefacts = artefactsIn(dir);
            }
            QString error;
            if (!saveScenarioResult(QDir(dir).filePath("result.json"), r, &error)) {
                printError("a result could not be written: " + error.toStdString());
                written = false;
            }
        }
        // The loop worked on a copy of the runs, so the summary is rebuilt to carry their new
        // artefact lists.
        s = RepeatSummary(std::move(runs));
    }
    return written;
}

}  // namespace tb::run
