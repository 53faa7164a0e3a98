#include "runner/report/running_quantile.h"

#include <limits>

namespace tb::run {

void RunningQuantile::add(double v) {
    if (lower_.empty() || v <= lower_.top())
        lower_.push(v);
    else
        upper_.push(v);
    // The rank grows by at most one per value, so one move restores the split.
    const std::size_t k = rankFor(count());
    if (lower_.size() > k) {
        upper_.push(lower_.top());
        lower_.pop();
    } else if (lower_.size() < k) {
        lower_.push(upper_.top());
        upper_.pop();
    }
}

double RunningQuantile::atRank() const {
    return lower_.empty() ? std::numeric_limits<double>::quiet_NaN() : lower_.top();
}

double RunningQuantile::aboveRank() const {
    return upper_.empty() ? std::numeric_limits<double>::quiet_NaN() : upper_.top();
}

}  // namespace tb::run
