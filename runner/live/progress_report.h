#pragma once
// A run's progress as a batch reports it on a terminal: what a run sends its batch, and the
// line the batch shows for it.

#include <optional>
#include <string>
#include <string_view>

#include "runner/run/run_watcher.h"
#include "runner/scenario/scenario.h"

namespace tb::run {

// How often a run's progress is sent, and its terminal's lines redrawn, at most: often enough to
// follow, rarely enough to cost nothing.
inline constexpr int kProgressUpdatesPerSecond = 4;

struct ProgressReport {
    int step = 0;   // the step being worked on, from 1; `steps` once all are done
    int steps = 0;
    int line = 0;   // the step's line in the scenario file; 0 once all are done
    double time = 0;   // s
    double error = 0;  // px
    // Seconds on the run's clock that the run may still take at most: the rest of the step's
    // timeout or duration and each later step's; below 0 when not known.
    double left = -1;
    friend bool operator==(const ProgressReport&, const ProgressReport&) = default;
};

ProgressReport reportOf(const Scenario& scenario, const RunProgress& progress);

// What is left of the scenario at most, on the run's clock (s), with `elapsed` of step `step`
// done: each wait to its timeout, each expect-for and delay for its duration (in cycles at the
// speed that steps or start settings set by then), a sun click to the sun's next tick, another
// action one cycle.
double simulatedLeft(const Scenario& scenario, std::size_t step, double elapsed);

// A span of wall time as a person reads it: "42 s", "3 min 5 s", "1 h 12 min".
std::string durationText(double seconds);

// One line of text, without its newline, that decodeProgress() reads back exactly.
std::string encodeProgress(const ProgressReport& report);
std::optional<ProgressReport> decodeProgress(std::string_view line);

// The line a terminal shows for a running scenario, cut to `width` characters, e.g.
//   morning acquisition  step 3 of 7 (line 12)  12.4 s (14 %)  1 min 17 s left  error 3.2 px
// with the share of the most the scenario may take where that is known, and the wall time left
// where `wallLeft` (s) is not below 0.
std::string progressLine(std::string_view name, const ProgressReport& report, int width, double wallLeft = -1);
// The same before the run has sent a report: "morning acquisition  starting".
std::string progressLine(std::string_view name, int width);
// `text` cut to at most `width` characters, never inside one.
std::string cutToWidth(std::string text, int width);

}  // namespace tb::run
