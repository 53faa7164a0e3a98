/*
 * Holds each scenario of a new batch against the same one in an earlier batch and writes the
 * outcome back into its runs. judgeAgainstBaseline() finds the scenario with sameScenario(),
 * judges it once for all its repeats, then marks each run through judge(). baselineLine() words
 * the outcome for the console and needs the judgement from the scenario's own place in the
 * returned vector.
 */
#include "runner/compare/baseline.h"

#include <algorithm>

#include "runner/report/console_lines.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

// What a regression adds to a run's message.
constexpr const char* kRegressedText = "worse than the baseline: ";

void judge(ScenarioResult& r, const Judgement& j) {
    r.baseline = "compared";
    r.baselineChanges = j.changes;
    // The changes are recorded whatever the verdict, but only a passed run is turned into a
    // regressed one.
    if (j.change != ScenarioChange::Regressed || r.verdict != Verdict::Pass) return;
    r.verdict = Verdict::Regressed;
    r.failureKind = kBehaviourKind;
    r.message = kRegressedText + regressionsText(j.changes);
}

// The figures beyond their tolerance: "on-sun 0.93 → 0.88 (allowed -0.02), ...".
std::string beyondTolerance(const std::vector<FigureChange>& changes) {
    std::string text;
    for (const FigureChange& c : changes) {
        // Figures within tolerance are left out, so the text is empty when none moved beyond it.
        if (!c.regressed && !c.improved) continue;
        text += (text.empty() ? "" : ", ") + (c.regressed ? changeText(c) : c.figure + ' ' + valuesText(c));
    }
    return text;
}

}  // namespace

const RepeatSummary* sameScenario(const BatchResult& batch, const RepeatSummary& s) {
    const ScenarioResult& own = s.representative();
    for (const RepeatSummary& other : batch.scenarios) {
        const ScenarioResult& r = other.representative();
        if (r.name == own.name && r.controllerName == own.controllerName) return &other;
    }
    return nullptr;
}

std::vector<Judgement> judgeAgainstBaseline(const BatchResult& baseline, std::vector<RepeatSummary>& scenarios) {
    std::vector<Judgement> judgements;
    for (RepeatSummary& s : scenarios) {
        const RepeatSummary* before = sameScenario(baseline, s);
        // Judged before judge() touches the verdicts, so the new batch is compared as it ran;
        // `before` may be null here.
        judgements.push_back(judgeScenario(before, &s));
        std::vector<ScenarioResult> runs = s.runs();
        for (ScenarioResult& r : runs) {
            if (before) judge(r, judgements.back());
            else r.baseline = "new";
        }
        // The runs were changed in a copy, so the summary is built again from them for the new
        // verdicts to count.
        s = RepeatSummary(std::move(runs));
    }
    return judgements;
}

std::string baselineLine(const RepeatSummary& s, const Judgement& j, const BatchResult& baseline) {
    const ScenarioResult& r = s.representative();
    std::string line = nameWithController(r.name, r.controllerName) + "  baseline: " + std::string(changeName(j.change));
    if (j.change == ScenarioChange::Fixed || j.change == ScenarioChange::Broken) {
        if (const RepeatSummary* before = sameScenario(baseline, s))
            line += " (" + verdictTag(before->verdict()) + " → " + verdictTag(s.verdict()) + ')';
    }
    const std::string figures = beyondTolerance(j.changes);
    return figures.empty() ? line : line + "  " + figures;
}

}  // namespace tb::run
