#pragma once
// A quantile of a growing set of values, kept up to date in O(log n) per value: the values are
// split into a max-heap of the k smallest and a min-heap of the rest, where k is the rank of the
// quantile, so the values at ranks k and k + 1 are the two heap tops.

#include <cstddef>
#include <functional>
#include <queue>
#include <vector>

namespace tb::run {

class RunningQuantile {
public:
    // The value at rank ceil(percent / 100 * n), 1-based, of the n values so far.
    explicit RunningQuantile(int percent) : percent_(percent) {}

    void add(double v);

    std::size_t count() const { return lower_.size() + upper_.size(); }
    // The value at the quantile's rank; NaN while empty.
    double atRank() const;
    // The value just above that rank; NaN when there is none.
    double aboveRank() const;

private:
    std::size_t rankFor(std::size_t n) const { return (static_cast<std::size_t>(percent_) * n + 99) / 100; }

    template <class Compare>
    using Heap = std::priority_queue<double, std::vector<double>, Compare>;

    int percent_;
    Heap<std::less<double>> lower_;     // the smallest values; top is the largest of them
    Heap<std::greater<double>> upper_;  // the rest; top is the smallest of them
};

}  // namespace tb::run
