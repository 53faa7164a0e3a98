#pragma once
// The figures over stretches of a run: each stretch begins at a mark and ends at the next mark
// or at the end of the run, and has the figures a whole run has, counted as if the run began
// there (its acquired-after in seconds from the stretch's first cycle).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runner/report/figures.h"

namespace tb::run {

class SegmentFigures {
public:
    // One stretch for each of `marks`, each NaN (or 0 for the counts) until its mark is set.
    SegmentFigures(double acquiredThreshold, std::vector<std::string> marks,
                   CountedCycles counted = CountedCycles::Tracked);

    // The cycle goes to the stretch that is open, if any.
    void add(const CycleObservation& o);
    // The same as RunFigures::addLastUnanswered, for the stretch that is open.
    void addLastUnanswered(bool late);
    // A step set the mark after the cycle just added: the open stretch ends, and the mark's own
    // begins with the next cycle, afresh if it was set before. A mark without a stretch of its
    // own (there are none for marks the scenario does not name) only ends the open one.
    void markSet(std::string_view mark);

    // kFigureCount values for each mark in order, kept up to date by add().
    std::span<const double> values() const { return values_; }
    const std::vector<std::string>& marks() const { return marks_; }
    // The figures of the stretch that begins at mark i, with their names.
    std::vector<std::pair<std::string, double>> named(std::size_t i) const;

private:
    struct Stretch {
        RunFigures figures;
        double start = 0;  // the time of its first cycle
        bool started = false;
    };
    void publish(std::size_t i);

    double threshold_;
    CountedCycles counted_;
    std::vector<std::string> marks_;
    std::vector<Stretch> stretches_;
    std::vector<double> values_;
    std::ptrdiff_t open_ = -1;
};

}  // namespace tb::run
