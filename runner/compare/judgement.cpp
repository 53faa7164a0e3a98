/*
 * Judges how a scenario's later runs stand to its earlier ones. judgeScenario settles an absent
 * side first, then compares the two sides' median figures if every run on both passed its own
 * steps, and finally picks one change, with the verdicts ahead of the figures. Nothing is kept
 * between calls.
 */
#include "runner/compare/judgement.h"

#include <algorithm>
#include <cmath>

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

// UnexpectedPass and Regressed count as passed: what matters here is that the steps ran through,
// not whether the verdict is welcome.
bool passedOwnSteps(Verdict v) {
    switch (v) {
        case Verdict::Pass:
        case Verdict::UnexpectedPass:
        case Verdict::Regressed:
            return true;
        case Verdict::Fail:
        case Verdict::ExpectedFailure:
        case Verdict::Error:
        case Verdict::Timeout:
            return false;
    }
    return false;
}

bool anyImproved(const std::vector<FigureChange>& changes) {
    return std::any_of(changes.begin(), changes.end(), [](const FigureChange& c) { return c.improved; });
}

}  // namespace

std::string_view changeName(ScenarioChange c) {
    switch (c) {
        case ScenarioChange::AsBefore: return "as before";
        case ScenarioChange::Improved: return "improved";
        case ScenarioChange::Regressed: return "regressed";
        case ScenarioChange::Fixed: return "fixed";
        case ScenarioChange::Broken: return "broken";
        case ScenarioChange::New: return "new";
        case ScenarioChange::Missing: break;
    }
    return "missing";
}

bool isWorse(ScenarioChange c) {
    return c == ScenarioChange::Regressed || c == ScenarioChange::Broken || c == ScenarioChange::Missing;
}

// One failed, erroneous or timed-out run makes this false; with no runs at all it is true, as
// all_of is on an empty range.
bool ranToEnd(const RepeatSummary& s) {
    return std::all_of(s.runs().begin(), s.runs().end(), [](const ScenarioResult& r) { return passedOwnSteps(r.verdict); });
}

Figures medianFigures(const RepeatSummary& s) {
    Figures figures;
    for (const std::string& name : s.figureNames()) figures.emplace_back(name, s.figure(name).median);
    // The figures since a mark that its conditions read, as the console line shows them.
    std::vector<std::pair<std::string, std::string>> read;  // figure, mark
    // Each pair of figure and mark is kept once, in order of first appearance, however many runs
    // or conditions read it.
    for (const ScenarioResult& r : s.runs())
        for (const SegmentResult& segment : r.segments)
            for (const std::string& figure : segment.inConditions)
                if (std::find(read.begin(), read.end(), std::pair{figure, segment.mark}) == read.end())
                    read.emplace_back(figure, segment.mark);
    for (const auto& [figure, mark] : read) {
        std::vector<double> values;
        for (const ScenarioResult& r : s.runs()) {
            // A run without this mark or figure still adds a NaN, so values holds one entry per
            // run; where several segments match, the last one counts.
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

Judgement judgeScenario(const RepeatSummary* before, const RepeatSummary* after) {
    // Tested first, so two null sides give New.
    if (!before) return {ScenarioChange::New, {}};
    if (!after) return {ScenarioChange::Missing, {}};
    Judgement j;
    if (ranToEnd(*before) && ranToEnd(*after))
        j.changes = compareFigures(medianFigures(*before), medianFigures(*after), after->representative().tolerances);
    const bool passedBefore = isSuccess(before->verdict()), passes = isSuccess(after->verdict());
    // The order decides: with verdicts alike, one regressed figure outweighs any number of
    // improved ones, while changes still lists them all.
    if (passedBefore && !passes) j.change = ScenarioChange::Broken;
    else if (!passedBefore && passes) j.change = ScenarioChange::Fixed;
    else if (anyRegressed(j.changes)) j.change = ScenarioChange::Regressed;
    else if (anyImproved(j.changes)) j.change = ScenarioChange::Improved;
    return j;
}

}  // namespace tb::run
