#include "runner/compare/baseline.h"

#include <algorithm>
#include <cmath>

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

// What a regression adds to a run's message.
constexpr const char* kRegressedText = "worse than the baseline: ";

bool changed(const FigureChange& c) {
    return std::isnan(c.before) != std::isnan(c.after) || (!std::isnan(c.before) && c.before != c.after);
}

void judge(ScenarioResult& r, const std::vector<FigureChange>& changes) {
    r.baseline = "compared";
    r.baselineChanges = changes;
    if (!anyRegressed(changes)) return;
    const std::string regressions = kRegressedText + regressionsText(changes);
    switch (r.verdict) {
        case Verdict::Pass:
            r.verdict = Verdict::Regressed;
            r.message = regressions;
            break;
        case Verdict::Fail:
        case Verdict::UnexpectedPass:
        case Verdict::Error:
        case Verdict::Regressed:
            r.message += (r.message.empty() ? "" : "; also ") + regressions;
            break;
        case Verdict::ExpectedFailure:
            break;
    }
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

Figures medianFigures(const RepeatSummary& s) {
    Figures figures;
    for (const std::string& name : s.figureNames()) figures.emplace_back(name, s.figure(name).median);
    // The figures since a mark that its conditions read, as the console line shows them.
    std::vector<std::pair<std::string, std::string>> read;  // figure, mark
    for (const ScenarioResult& r : s.runs())
        for (const SegmentResult& segment : r.segments)
            for (const std::string& figure : segment.inConditions)
                if (std::find(read.begin(), read.end(), std::pair{figure, segment.mark}) == read.end())
                    read.emplace_back(figure, segment.mark);
    for (const auto& [figure, mark] : read) {
        std::vector<double> values;
        for (const ScenarioResult& r : s.runs()) {
            double v = std::nan("");
            for (const SegmentResult& segment : r.segments)
                if (segment.mark == mark)
                    for (const auto& [name, value] : segment.figures)
                        if (name == figure) v = value;
            values.push_back(v);
        }
        figures.emplace_back(segmentFigureName(figure, mark), spreadOf(std::move(values)).median);
    }
    return figures;
}

void judgeAgainstBaseline(const BatchResult& baseline, std::vector<RepeatSummary>& scenarios) {
    for (RepeatSummary& s : scenarios) {
        std::vector<ScenarioResult> runs = s.runs();
        if (const RepeatSummary* before = sameScenario(baseline, s)) {
            const auto changes = compareFigures(medianFigures(*before), medianFigures(s), s.representative().tolerances);
            for (ScenarioResult& r : runs) judge(r, changes);
        } else {
            for (ScenarioResult& r : runs) r.baseline = "new";
        }
        s = RepeatSummary(std::move(runs));
    }
}

std::string baselineLine(const RepeatSummary& s) {
    const ScenarioResult& r = s.representative();
    std::string line = nameWithController(r.name, r.controllerName) + "  baseline: ";
    if (r.baseline != "compared") return line + "new";
    line += anyRegressed(r.baselineChanges) ? "regressed" : "compared";
    std::string changes;
    bool unknown = false;
    for (const FigureChange& c : r.baselineChanges) {
        if (!changed(c)) continue;
        changes += changes.empty() ? "  " : ", ";
        changes += c.regressed ? changeText(c) : c.figure + ' ' + valuesText(c);
        unknown = unknown || std::isnan(c.before) || std::isnan(c.after);
    }
    if (changes.empty()) return line + "  as before";
    return line + changes + (unknown ? std::string("  (") + std::string(kUnknownFigureText) + ": not compared)" : "");
}

}  // namespace tb::run
