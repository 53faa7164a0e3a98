/*
 * Shrinks a run's buckets by merging equal groups of neighbours, and turns runs of flagged columns
 * into time spans. A span ends where the next column begins, so time between two columns belongs
 * to the earlier one.
 */
#include "runner/plot/plot_columns.h"

#include <algorithm>

namespace tb::run {

std::vector<PlotBucket> plotColumns(const PlotData& data, int maxColumns) {
    const auto& buckets = data.buckets();
    const std::size_t limit = static_cast<std::size_t>(std::max(maxColumns, 1));
    // Rounded up to keep within the limit: 4096 buckets for 1500 columns give groups of 3, so 1366
    // columns, the last holding one bucket. No buckets give 0.
    const std::size_t group = (buckets.size() + limit - 1) / limit;
    if (group <= 1) return buckets;
    std::vector<PlotBucket> columns;
    columns.reserve(buckets.size() / group + 1);
    for (std::size_t i = 0; i < buckets.size(); i += group) {
        PlotBucket column = buckets[i];
        for (std::size_t j = i + 1; j < std::min(i + group, buckets.size()); ++j) column.merge(buckets[j]);
        columns.push_back(column);
    }
    return columns;
}

std::vector<TimeSpan> flagSpans(const std::vector<PlotBucket>& columns,
                                const std::function<bool(const PlotBucket&)>& isSet, double endTime) {
    std::vector<TimeSpan> spans;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!isSet(columns[i])) continue;
        const double from = columns[i].firstTime;
        while (i + 1 < columns.size() && isSet(columns[i + 1])) ++i;
        const double to = i + 1 < columns.size() ? columns[i + 1].firstTime : endTime;
        // An endTime before the last column's start gives an empty span, not a backward one.
        spans.push_back({from, std::max(from, to)});
    }
    return spans;
}

}  // namespace tb::run
