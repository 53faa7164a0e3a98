#pragma once
// The names a scenario's conditions can use, each with its value in the current cycle. The same
// names, in this order, are the columns of a run's trace.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runner/figures/figure_table.h"

namespace tb::run {

enum class Var : std::uint8_t {
    // The cycle.
    Cycle, Time,
    // What the controller was given (as written to inp.txt) and what it commanded.
    Port, Cdas1, Cdas2, Cdas3, Cdas4, Out, Out0, Out1, Out2, Out3, HomeO, HomeV, Wind,
    // The world.
    PosO, PosV, HeadX, HeadY, SunX, SunY, Light, Shaded, Night, Error,
    // Running figures of the whole run so far.
    AcquiredAfter, ErrorMedian, ErrorP95, ErrorMax, OnSun, TrackedCycles,
    StepsO, StepsV, ReversalsO, ReversalsV, EndStopCycles, Commands, BadCommands,
    // In lockstep, the cycles that went ahead without the controller's answer, those of them
    // whose answer came after its timeout, and the answers written in place (none on the wall
    // clock).
    Unanswered, Late, InPlace,
    // The controller as a program, measured of its processes rather than of the cycles: CPU
    // seconds per second of the run's time, bytes it printed, processes it left that the run
    // ended and reaped.
    ControllerCpu, PrintedBytes, Reaped,
    // Injected faults: whether any is active, the sensors' true readings beside the ones sent,
    // and the cycles in which an axis was commanded while stalled.
    FaultActive, TrueCdas1, TrueCdas2, TrueCdas3, TrueCdas4, StalledCyclesO, StalledCyclesV,
    Count
};

constexpr int kVarCount = static_cast<int>(Var::Count);

inline constexpr std::array<std::string_view, kVarCount> kVarNames{
    "cycle", "time",
    "port", "cdas1", "cdas2", "cdas3", "cdas4", "out", "out0", "out1", "out2", "out3", "home-o", "home-v", "wind",
    "pos-o", "pos-v", "head-x", "head-y", "sun-x", "sun-y", "light", "shaded", "night", "error",
    "acquired-after", "error-median", "error-p95", "error-max", "on-sun", "tracked-cycles",
    "steps-o", "steps-v", "reversals-o", "reversals-v", "end-stop-cycles", "commands", "bad-commands",
    "unanswered", "late", "in-place",
    "controller-cpu", "printed-bytes", "reaped",
    "fault-active", "true-cdas1", "true-cdas2", "true-cdas3", "true-cdas4", "stalled-cycles-o", "stalled-cycles-v",
};

// Which cycles error-median, error-p95, error-max, on-sun and tracked-cycles count, from the sun's
// acquisition on: those in which a controller can and should be on the sun (daylight, the sun
// clear of the cloud and within the head's reach, the wind off), or every one.
enum class CountedCycles : std::uint8_t { Tracked, All };

// The running figures are the variables from the first to the last of these.
inline constexpr Var kFirstFigure = Var::AcquiredAfter, kLastFigure = Var::Reaped;
inline constexpr int kFigureCount = static_cast<int>(kLastFigure) - static_cast<int>(kFirstFigure) + 1;

// Each figure variable is the row of the figure table in its place, by name.
static_assert(kFigureTable.size() == static_cast<std::size_t>(kFigureCount), "a figure without its row, or a row without its variable");
static_assert([] {
    for (int i = 0; i < kFigureCount; ++i)
        if (kFigureTable[static_cast<std::size_t>(i)].name != kVarNames[static_cast<std::size_t>(i + static_cast<int>(kFirstFigure))])
            return false;
    return true;
}(), "the figure table's rows and the figure variables name the same figures in the same order");

constexpr bool isFigure(Var v) { return v >= kFirstFigure && v <= kLastFigure; }

// The figures from unanswered on say how the controller behaved as a program, not how it
// tracked: the run's health, shown together.
inline constexpr Var kFirstHealthFigure = Var::Unanswered;
constexpr bool isHealthFigure(Var v) { return v >= kFirstHealthFigure && v <= kLastFigure; }

// The health figures measured of the controller's processes: not of any cycle, so never in the
// trace (they depend on the machine and its load) nor taken since a mark.
constexpr bool isProcessFigure(Var v) { return v == Var::ControllerCpu || v == Var::PrintedBytes || v == Var::Reaped; }
// The figure's place among the figures, 0 for the first.
constexpr int figureIndex(Var v) { return static_cast<int>(v) - static_cast<int>(kFirstFigure); }

constexpr std::string_view varName(Var v) { return kVarNames[static_cast<int>(v)]; }

constexpr std::optional<Var> varByName(std::string_view name) {
    for (int i = 0; i < kVarCount; ++i)
        if (kVarNames[i] == name) return static_cast<Var>(i);
    return std::nullopt;
}

// Flags are 0 or 1 and may stand alone in a condition ("not shaded"): these, and each figure
// whose row says it is one.
inline constexpr Var kFlagVars[] = {Var::Shaded, Var::Night, Var::Wind,  Var::HomeO, Var::HomeV,
                                    Var::Out0,   Var::Out1,  Var::Out2,  Var::Out3,  Var::FaultActive};

constexpr bool isFlag(Var v) {
    if (isFigure(v)) return kFigureTable[static_cast<std::size_t>(figureIndex(v))].kind == FigureKind::Flag;
    for (const Var flag : kFlagVars)
        if (flag == v) return true;
    return false;
}

// The values of one cycle. A figure that is not known yet (before the sun was acquired) is NaN:
// every comparison with it is false except "!=".
struct Sample {
    std::array<double, kVarCount> value{};
    // The figures over the stretches of the run that begin at a mark: kFigureCount values for
    // each of the scenario's marks, in the order of its segmentMarks; empty when it has none.
    std::span<const double> segments;
    double operator[](Var v) const { return value[static_cast<int>(v)]; }
    double& operator[](Var v) { return value[static_cast<int>(v)]; }
};

}  // namespace tb::run
