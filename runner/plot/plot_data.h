#pragma once
// What a run's plot shows, gathered once per cycle. A long run is summarised on the fly: the
// cycles fall into at most kMaxBuckets buckets, each keeping the extremes of every series over its
// cycles, and when the buckets are full, neighbours are merged pairwise and each bucket from then
// on takes twice as many cycles. The memory stays the same however long the run is, and the
// plot, which cannot show more than one value pair per pixel column anyway, loses nothing.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tb::run {

// The cycles of one stretch of the run, summarised.
struct PlotBucket {
    double firstTime = 0;  // time of the bucket's first cycle, s
    double lastTime = 0;   // time of its last cycle, s
    std::uint32_t cycles = 0;
    std::array<std::uint8_t, 4> cdasMin{}, cdasMax{};
    float errorMin = std::numeric_limits<float>::quiet_NaN();  // NaN: no error known in the bucket
    float errorMax = std::numeric_limits<float>::quiet_NaN();
    float posOMin = 0, posOMax = 0, posVMin = 0, posVMax = 0;
    std::array<std::uint32_t, 4> outOnCycles{};  // cycles in which OUT n was on
    std::uint32_t nightCycles = 0;
    std::uint32_t shadedCycles = 0;

    void merge(const PlotBucket& later);
};

// A labelled moment: drawn as a vertical line across the whole plot.
struct PlotMark {
    double time;
    std::string label;
};

// A labelled stretch of time drawn as a background band, such as an active fault. A band still
// open at the end of the run has `to` = +infinity. Bands of one lane never overlap in time: each
// fault target has its own lane.
struct PlotBand {
    std::string label;
    double from;
    double to;
    int lane = 0;
};

// The panel, and the scale in it, on which a value is drawn.
enum class PlotScale { Error, Sensors, PosO, PosV };

// The moment the run failed: a vertical line across the plot with its label, and the failing
// condition's thresholds, each as a line across its figure's panel at its value.
struct PlotFailure {
    struct Threshold {
        PlotScale scale;
        double value;
        std::string label;
    };
    double time = 0;
    std::string label;
    std::vector<Threshold> thresholds;
};

struct PlotData {
public:
    static constexpr std::size_t kMaxBuckets = 4096;

    // The error below which the sun counts as acquired, px; drawn as a dashed line.
    explicit PlotData(double acquiredThreshold) : acquiredThreshold_(acquiredThreshold) {}

    // One cycle: the four sensor values as written to inp.txt (cdas1..cdas4), the tracking error
    // in px, both axis positions in steps, the four OUT commands, and the background flags.
    void add(double time, const std::array<int, 4>& cdas, double error, double posO, double posV,
             std::array<bool, 4> out, bool night, bool shaded);
    void addMark(double time, std::string label);
    void addFaultInterval(std::string name, double from,
                          double to = std::numeric_limits<double>::infinity(), int lane = 0);

    // The first failure is the one shown.
    void setFailure(PlotFailure failure) {
        if (!failure_) failure_ = std::move(failure);
    }
    const std::optional<PlotFailure>& failure() const { return failure_; }

    double acquiredThreshold() const { return acquiredThreshold_; }

    const std::vector<PlotBucket>& buckets() const { return buckets_; }
    const std::vector<PlotMark>& marks() const { return marks_; }
    const std::vector<PlotBand>& faults() const { return faults_; }
    long cycles() const { return cycles_; }
    bool empty() const { return cycles_ == 0; }

private:
    void halveBuckets();

    std::vector<PlotBucket> buckets_;
    std::vector<PlotMark> marks_;
    std::vector<PlotBand> faults_;
    std::optional<PlotFailure> failure_;
    long cycles_ = 0;
    std::uint32_t cyclesPerBucket_ = 1;
    double acquiredThreshold_;
};

}  // namespace tb::run
