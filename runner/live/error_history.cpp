/*
 * Folds a run's errors into a fixed array of columns: add() first doubles the span until the time
 * fits, then widens the range of the column that time falls in.
 */
#include "runner/live/error_history.h"

#include <algorithm>
#include <cmath>

namespace tb::run {

namespace {

std::optional<ErrorHistory::Column> merged(const std::optional<ErrorHistory::Column>& a,
                                           const std::optional<ErrorHistory::Column>& b) {
    if (!a || !b) return a ? a : b;
    return ErrorHistory::Column{std::min(a->least, b->least), std::max(a->greatest, b->greatest)};
}

}  // namespace

void ErrorHistory::add(double time, double error) {
    if (std::isnan(error) || !std::isfinite(time)) return;
    while (time >= span_) doubleSpan();
    // After one doubling the span is 60 s, so time 45 gives 45 / 60 * 200 = column 150.
    const auto i = std::min(kColumns - 1, static_cast<std::size_t>(std::max(0.0, time) / span_ * kColumns));
    auto& c = columns_[i];
    c = merged(c, Column{error, error});
    greatest_ = std::max(greatest_, error);
}

void ErrorHistory::doubleSpan() {
    // Safe in place: columns 2i and 2i + 1 are read before any later write reaches them.
    for (std::size_t i = 0; i < kColumns / 2; ++i) columns_[i] = merged(columns_[2 * i], columns_[2 * i + 1]);
    std::fill(columns_.begin() + kColumns / 2, columns_.end(), std::nullopt);
    span_ *= 2;
}

}  // namespace tb::run
