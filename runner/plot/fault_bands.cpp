/*
 * Keeps at most one open band per fault target and hands it to the plot when the fault changes or
 * ends, or when the run finishes.
 */
#include "runner/plot/fault_bands.h"

#include <limits>

namespace tb::run {

void FaultBands::update(const ActiveFaults& active, double time, PlotData& plot) {
    for (std::size_t t = 0; t < open_.size(); ++t) {
        const std::optional<Fault>& now = active[t];
        std::optional<Band>& open = open_[t];
        if (open && now && open->fault == *now) continue;
        // A fault replaced at 5 s ends its band there and the new one starts at 5 s, without a
        // gap.
        if (open) plot.addFaultInterval(faultText(open->fault), open->from, time, static_cast<int>(t));
        open.reset();
        if (now) open = Band{*now, time};
    }
}

void FaultBands::finish(PlotData& plot) {
    for (std::size_t t = 0; t < open_.size(); ++t)
        if (open_[t]) plot.addFaultInterval(faultText(open_[t]->fault), open_[t]->from,
                                            std::numeric_limits<double>::infinity(), static_cast<int>(t));
}

}  // namespace tb::run
