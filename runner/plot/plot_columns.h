#pragma once
// Reduces a run's buckets to what fits the plot's width, and finds the stretches of time in
// which a flag was set.

#include "runner/plot/plot_data.h"

#include <functional>
#include <vector>

namespace tb::run {

// At most `maxColumns` buckets, each a merge of neighbouring buckets of `data`, in time order.
std::vector<PlotBucket> plotColumns(const PlotData& data, int maxColumns);

struct TimeSpan {
    double from;
    double to;
};

// The stretches of consecutive columns for which `isSet` holds. A column lasts from its first
// cycle until the next column's first cycle; the last one until `endTime`.
std::vector<TimeSpan> flagSpans(const std::vector<PlotBucket>& columns,
                                const std::function<bool(const PlotBucket&)>& isSet, double endTime);

}  // namespace tb::run
