/*
 * Deals the runs out greedily in one pass that every shard repeats in full, keeping only its own
 * share.
 */
#include "runner/cli/shard_split.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace tb::run {

std::vector<std::size_t> runsOfShard(const std::vector<double>& seconds, int index, int count) {
    std::vector<std::size_t> order(seconds.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so runs of equal length stay in their given order in every shard's process.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return seconds[a] > seconds[b]; });
    struct Load {
        double seconds = 0;
        std::size_t runs = 0;
    };
    std::vector<Load> loads(static_cast<std::size_t>(count));
    std::vector<std::size_t> mine;
    for (const std::size_t run : order) {
        const auto least = std::min_element(loads.begin(), loads.end(), [](const Load& a, const Load& b) {
            return std::tie(a.seconds, a.runs) < std::tie(b.seconds, b.runs);
        });
        // Lengths 5, 3, 3, 1 over two shards: the totals go 5/0, 5/3, 5/6, 6/6, so shard 1 gets
        // runs 0 and 3.
        least->seconds += seconds[run];
        ++least->runs;
        if (least - loads.begin() == index - 1) mine.push_back(run);
    }
    std::sort(mine.begin(), mine.end());
    return mine;
}

}  // namespace tb::run
