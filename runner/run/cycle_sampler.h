#pragma once
// What one cycle shows, read off the bench after the cycle's work: the values every condition
// name stands for, and the observation the running figures are made from.

#include "core/state.h"
#include "runner/faults/exchange_files_link.h"
#include "runner/faults/fault_injector.h"
#include "runner/plot/plot_data.h"
#include "runner/report/figures.h"
#include "runner/report/segment_figures.h"
#include "runner/scenario/variables.h"
#include "ui/element_model.h"

namespace tb::run {

class CycleSampler {
public:
    // `marks`: those the scenario's steps set, each the start of a stretch with figures of its own.
    explicit CycleSampler(double acquiredThreshold, std::vector<std::string> marks = {},
                          CountedCycles counted = CountedCycles::Tracked)
        : acquiredThreshold_(acquiredThreshold),
          figures_(acquiredThreshold, counted),
          segments_(acquiredThreshold, std::move(marks), counted) {}

    // Fills `sample` for the cycle just run; `time` is in seconds since the first cycle began.
    void sample(const State&, const ElementModel&, const ExchangeFilesLink&, const FaultInjector&, long cycle, double time,
                Sample& sample);

    const RunFigures& figures() const { return figures_; }
    const SegmentFigures& segments() const { return segments_; }
    // A step set the mark after the cycle just sampled.
    void markSet(std::string_view mark) { segments_.markSet(mark); }
    // A bench started afresh begins at home: its first steps start from there.
    void benchRestarted() { prevPosO_ = prevPosV_ = 0; }
    // In lockstep: the next cycle begins without the controller's answer; `late`: it came
    // after its timeout, and was dropped.
    void nextCycleUnanswered(bool late) {
        unanswered_ = true;
        late_ = late;
    }
    // In lockstep: the next cycle begins on an answer written in place.
    void nextCycleAnsweredInPlace() { answeredInPlace_ = true; }
    // In lockstep: the inp.txt of the cycle just sampled went unanswered, and that ends the run.
    void lastCycleUnanswered(bool late) {
        figures_.addLastUnanswered(late);
        segments_.addLastUnanswered(late);
    }

private:
    // What the figures take of the cycle, read off the bench once.
    CycleObservation observe(const State&, const ElementModel&, const ExchangeFilesLink&, long cycle, double time);

    double acquiredThreshold_;
    RunFigures figures_;
    SegmentFigures segments_;
    bool unanswered_ = false;
    bool late_ = false;
    bool answeredInPlace_ = false;
    double prevPosO_ = 0, prevPosV_ = 0;
    long stalledCyclesO_ = 0, stalledCyclesV_ = 0;
};

// Hands the plot what it shows of a cycle.
void addToPlot(PlotData&, double time, const Sample&);

}  // namespace tb::run
