#include "runner/plot/fault_bands.h"

namespace tb::run {

void FaultBands::update(const ActiveFaults& active, double time, PlotData& plot) {
    for (std::size_t t = 0; t < open_.size(); ++t) {
        const std::optional<Fault>& now = active[t];
        std::optional<Band>& open = open_[t];
        if (open && now && open->fault == *now) continue;
        if (open) plot.addFaultInterval(faultText(open->fault), open->from, time);
        open.reset();
        if (now) open = Band{*now, time};
    }
}

void FaultBands::finish(PlotData& plot) {
    for (std::optional<Band>& open : open_)
        if (open) plot.addFaultInterval(faultText(open->fault), open->from);
}

}  // namespace tb::run
