#pragma once
// The tracking error over the whole run so far, in a fixed number of columns, for a small plot
// that costs the same however long the run: each column keeps the least and the greatest error
// of its stretch of time, and once the run outgrows the columns' span, the span doubles and
// neighbouring columns are merged.

#include <array>
#include <cstddef>
#include <optional>

namespace tb::run {

class ErrorHistory {
public:
    static constexpr std::size_t kColumns = 200;
    static constexpr double kFirstSpan = 30;  // s: the columns span this much at first

    struct Column {
        double least = 0, greatest = 0;
    };

    // One cycle's error, px, at `time` s since the run's first cycle; a NaN error is left out.
    void add(double time, double error);

    double span() const { return span_; }
    // Column i covers [i, i + 1) * span() / kColumns s; none when no cycle fell there.
    const std::optional<Column>& column(std::size_t i) const { return columns_[i]; }
    // The greatest error of them all; 0 when there is none.
    double greatest() const { return greatest_; }

private:
    void doubleSpan();

    std::array<std::optional<Column>, kColumns> columns_{};
    double span_ = kFirstSpan;
    double greatest_ = 0;
};

}  // namespace tb::run
