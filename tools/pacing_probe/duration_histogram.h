#pragma once
// Durations collected in fixed bins of 10 µs up to one second, so that a run of any length
// holds the same memory from its start: the probe must not grow the process it measures.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tb::probe {

class DurationHistogram {
public:
    static constexpr double kBinMs = 0.01;
    static constexpr std::size_t kBins = 100'000;  // 0 to 1000 ms; longer ones share the last bin

    void add(double ms) {
        const auto bin = static_cast<std::size_t>(std::clamp(ms / kBinMs, 0.0, double(kBins - 1)));
        ++counts_[bin];
        ++count_;
        sum_ += ms;
        min_ = count_ == 1 ? ms : std::min(min_, ms);
        max_ = count_ == 1 ? ms : std::max(max_, ms);
    }

    std::uint64_t count() const { return count_; }
    double mean() const { return count_ ? sum_ / static_cast<double>(count_) : 0; }
    double min() const { return min_; }
    double max() const { return max_; }

    // The p-th percentile by nearest rank, as the middle of its bin, within [min, max].
    double percentile(double p) const {
        if (count_ == 0) return 0;
        const auto rank = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(p / 100 * count_)));
        std::uint64_t seen = 0;
        for (std::size_t bin = 0; bin < kBins; ++bin) {
            seen += counts_[bin];
            if (seen >= rank) return std::clamp((static_cast<double>(bin) + 0.5) * kBinMs, min_, max_);
        }
        return max_;
    }
    double median() const { return percentile(50); }

private:
    std::vector<std::uint32_t> counts_ = std::vector<std::uint32_t>(kBins);  // filled with zeros now
    std::uint64_t count_ = 0;
    double sum_ = 0, min_ = 0, max_ = 0;
};

}  // namespace tb::probe
