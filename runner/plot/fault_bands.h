#pragma once
// The plot's fault bands: one per fault, from the first cycle it acts in to the first it no
// longer does; a fault still active at the end of the run leaves its band open.

#include "runner/faults/fault.h"
#include "runner/plot/plot_data.h"

namespace tb::run {

class FaultBands {
public:
    // The faults that act from `time` on. Called when they change; a target whose fault stays
    // the same keeps its band.
    void update(const ActiveFaults& active, double time, PlotData& plot);
    // At the end of the run: the bands still open.
    void finish(PlotData& plot);

private:
    struct Band {
        Fault fault;
        double from;
    };
    std::array<std::optional<Band>, kFaultTargetCount> open_;
};

}  // namespace tb::run
