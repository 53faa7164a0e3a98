/*
 * Turns a stream of per-cycle observations into the figures of a run, keeping running totals
 * instead of the cycles themselves. add() first settles acquisition, then feeds the error figures
 * from tracked cycles, then counts motion, end stops and link events, which need neither
 * acquisition nor tracking. values() gathers the accessors' results into one array, which fill()
 * and named() both build on.
 */
#include "runner/report/figures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tb::run {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A command is on for a direction whose end the axis already stood at.
bool againstEnd(const bool command[2], double before, double end) {
    return (command[0] && before <= 0) || (command[1] && before >= end);
}

}  // namespace

RunFigures::RunFigures(double acquiredThreshold, CountedCycles counted)
    : threshold_(acquiredThreshold), counted_(counted) {}

void RunFigures::AxisMotion::update(double before, double after) {
    // The bench moves an axis by at most one step a cycle; a cycle with motion is one step.
    if (after == before) return;
    const int direction = after > before ? 1 : -1;
    ++steps;
    // lastDirection outlives cycles without motion, so a pause does not hide a reversal: positions
    // 5, 6, 6, 5 make 2 steps and 1 reversal. The first step has nothing to reverse.
    if (lastDirection != 0 && direction != lastDirection) ++reversals;
    lastDirection = direction;
}

void RunFigures::add(const CycleObservation& o) {
    // Acquisition happens once and is not undone when the error grows again. It may fall in an
    // untracked cycle; a NaN error compares false and cannot cause it. The acquiring cycle itself
    // still reaches the error figures below if it is tracked.
    if (!acquired_ && o.error < threshold_) {
        acquired_ = true;
        acquiredAfter_ = o.time;
    }
    // An error that could not be measured would break the quantiles' order; it is left out.
    const bool tracked = counted_ == CountedCycles::All || (o.day && !o.night && !o.shaded && !o.wind && !o.outOfReach);
    if (acquired_ && tracked && !std::isnan(o.error)) {
        median_.add(o.error);
        p95_.add(o.error);
        // median_ must take the error before this line, since a count of 1 is what marks the first
        // sample, which replaces the initial 0.
        errorMax_ = median_.count() == 1 ? o.error : std::max(errorMax_, o.error);
        if (o.error < threshold_) ++onSunCycles_;
    }

    o_.update(o.prevPosO, o.posO);
    v_.update(o.prevPosV, o.posV);
    // The position before the cycle's steps decides, so a cycle that only arrives at an end does
    // not count. Each axis adds at most 1, and a cycle with both axes pushing adds 2.
    endStopCycles_ += againstEnd(o.commandO, o.prevPosO, kPosOMax);
    endStopCycles_ += againstEnd(o.commandV, o.prevPosV, kPosVMax);

    if (o.consumed) {
        ++commands_;
        if (o.badCommand) ++badCommands_;
    }
    unanswered_ += o.unanswered;
    late_ += o.late;
    inPlace_ += o.answeredInPlace;
}

double RunFigures::acquiredAfter() const { return acquired_ ? acquiredAfter_ : kNaN; }

double RunFigures::errorMedian() const {
    // Errors 1, 3, 9 give 3, while 1, 3, 5, 9 give (3 + 5) / 2 = 4.
    if (median_.count() % 2 == 1) return median_.atRank();
    // Even count (or none: NaN): the mean of the two middle values.
    return (median_.atRank() + median_.aboveRank()) / 2;
}

double RunFigures::errorP95() const { return p95_.atRank(); }

double RunFigures::errorMax() const { return median_.count() ? errorMax_ : kNaN; }

double RunFigures::onSun() const {
    const auto n = median_.count();
    return n ? static_cast<double>(onSunCycles_) / static_cast<double>(n) : kNaN;
}

void RunFigures::fill(Sample& s) const {
    const FigureValues v = values();
    // Only the range of the figures is overwritten; the other variables in the caller's sample
    // stay as they were.
    std::copy(v.begin(), v.end(), s.value.begin() + static_cast<int>(kFirstFigure));
}

FigureValues RunFigures::values() const {
    // A scratch sample lets each figure be set by its Var. The copy at the end shifts the range so
    // that kFirstFigure lands at index 0, and namedFigures() adds the same offset back to find the
    // names.
    Sample s;
    s[Var::AcquiredAfter] = acquiredAfter();
    s[Var::ErrorMedian] = errorMedian();
    s[Var::ErrorP95] = errorP95();
    s[Var::ErrorMax] = errorMax();
    s[Var::OnSun] = onSun();
    s[Var::TrackedCycles] = static_cast<double>(trackedCycles());
    s[Var::StepsO] = static_cast<double>(stepsO());
    s[Var::StepsV] = static_cast<double>(stepsV());
    s[Var::ReversalsO] = static_cast<double>(reversalsO());
    s[Var::ReversalsV] = static_cast<double>(reversalsV());
    s[Var::EndStopCycles] = static_cast<double>(endStopCycles());
    s[Var::Commands] = static_cast<double>(commands());
    s[Var::BadCommands] = static_cast<double>(badCommands());
    s[Var::Unanswered] = static_cast<double>(unanswered());
    s[Var::Late] = static_cast<double>(late());
    s[Var::InPlace] = static_cast<double>(inPlace());
    // Not of the cycles: the run measures these of the controller's processes.
    s[Var::ControllerCpu] = s[Var::PrintedBytes] = s[Var::Reaped] = kNaN;
    FigureValues v;
    std::copy_n(s.value.begin() + static_cast<int>(kFirstFigure), kFigureCount, v.begin());
    return v;
}

std::vector<std::pair<std::string, double>> RunFigures::named() const { return namedFigures(values()); }

std::vector<std::pair<std::string, double>> namedFigures(const FigureValues& values) {
    std::vector<std::pair<std::string, double>> figures;
    for (int i = 0; i < kFigureCount; ++i)
        figures.emplace_back(std::string(kVarNames[static_cast<std::size_t>(i + static_cast<int>(kFirstFigure))]),
                             values[static_cast<std::size_t>(i)]);
    return figures;
}

}  // namespace tb::run
