#pragma once
// Order statistics of a set of durations.

#include <algorithm>
#include <cmath>
#include <vector>

namespace tb::probe {

// The p-th percentile (0 <= p <= 100; 0 gives the least value) by nearest rank: the smallest value with at least p % of
// the values at or below it. Takes a copy, so the caller's order stays. 0 for no values.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    const std::size_t index = std::clamp<std::size_t>(rank, 1, values.size()) - 1;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

inline double median(const std::vector<double>& values) { return percentile(values, 50); }

}  // namespace tb::probe
