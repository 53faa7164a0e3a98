/*
 * Gathers a run's cycles, marks and fault bands for plotting. add() turns each cycle into a bucket
 * of one, which either opens a new bucket or is merged into the last one, so PlotBucket::merge()
 * holds the rules for combining values. When the buckets run out, halveBuckets() joins them in
 * pairs and doubles cyclesPerBucket_, which later calls of add() then fill up to.
 */
#include "runner/plot/plot_data.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tb::run {

namespace {

std::uint8_t sensorByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// fmin/fmax skip a NaN operand, so an unknown error never hides the known ones.
float lower(float a, float b) { return std::fmin(a, b); }
float upper(float a, float b) { return std::fmax(a, b); }

}  // namespace

void PlotBucket::merge(const PlotBucket& later) {
    if (later.cycles == 0) return;
    // An empty bucket's zeros are not measurements; merged as minima they would pull every
    // positive series down to 0.
    if (cycles == 0) {
        *this = later;
        return;
    }
    lastTime = later.lastTime;
    cycles += later.cycles;
    for (int i = 0; i < 4; ++i) {
        cdasMin[i] = std::min(cdasMin[i], later.cdasMin[i]);
        cdasMax[i] = std::max(cdasMax[i], later.cdasMax[i]);
        outOnCycles[i] += later.outOnCycles[i];
    }
    errorMin = lower(errorMin, later.errorMin);
    errorMax = upper(errorMax, later.errorMax);
    posOMin = std::min(posOMin, later.posOMin);
    posOMax = std::max(posOMax, later.posOMax);
    posVMin = std::min(posVMin, later.posVMin);
    posVMax = std::max(posVMax, later.posVMax);
    nightCycles += later.nightCycles;
    shadedCycles += later.shadedCycles;
}

void PlotData::add(double time, const std::array<int, 4>& cdas, double error, double posO,
                   double posV, std::array<bool, 4> out, bool night, bool shaded) {
    if (!std::isfinite(time)) return;  // a cycle without a time has no place on the plot
    PlotBucket one;
    one.firstTime = one.lastTime = time;
    one.cycles = 1;
    for (int i = 0; i < 4; ++i) {
        one.cdasMin[i] = one.cdasMax[i] = sensorByte(cdas[i]);
        one.outOnCycles[i] = out[i] ? 1 : 0;
    }
    // Otherwise the error stays NaN, which merge() skips.
    if (std::isfinite(error)) one.errorMin = one.errorMax = static_cast<float>(error);
    one.posOMin = one.posOMax = static_cast<float>(posO);
    one.posVMin = one.posVMax = static_cast<float>(posV);
    one.nightCycles = night ? 1 : 0;
    one.shadedCycles = shaded ? 1 : 0;

    // A new bucket is opened only once the last is full, which halveBuckets() relies on. With one
    // cycle per bucket, cycle 4097 finds 4096 full ones, halves them to 2048 of two cycles and
    // starts the next.
    if (buckets_.empty() || buckets_.back().cycles >= cyclesPerBucket_) {
        if (buckets_.size() == kMaxBuckets) halveBuckets();
        buckets_.push_back(one);
    } else {
        buckets_.back().merge(one);
    }
    ++cycles_;
}

void PlotData::halveBuckets() {
    // kMaxBuckets is even and every bucket is full here, so the pairs are all alike.
    const std::size_t half = buckets_.size() / 2;
    // Working in place is possible because bucket i is written only after 2i and 2i + 1 have been
    // read.
    for (std::size_t i = 0; i < half; ++i) {
        PlotBucket merged = buckets_[2 * i];
        merged.merge(buckets_[2 * i + 1]);
        buckets_[i] = merged;
    }
    buckets_.resize(half);
    cyclesPerBucket_ *= 2;
}

void PlotData::addMark(double time, std::string label) {
    if (!std::isfinite(time)) return;
    marks_.push_back({time, std::move(label)});
}

void PlotData::addFaultInterval(std::string name, double from, double to, int lane) {
    // Infinity passes, unlike in addMark(), since an open band ends there.
    if (std::isnan(from) || std::isnan(to)) return;
    if (to < from) std::swap(from, to);
    faults_.push_back({std::move(name), from, to, lane});
}

}  // namespace tb::run
