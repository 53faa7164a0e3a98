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
    friend bool operator==(const ProgressReport&, const ProgressReport&) = default;
};

ProgressReport reportOf(const Scenario& scenario, const RunProgress& progress);

// One line of text, without its newline, that decodeProgress() reads back exactly.
std::string encodeProgress(const ProgressReport& report);
std::optional<ProgressReport> decodeProgress(std::string_view line);

// The line a terminal shows for a running scenario, cut to `width` characters, e.g.
//   morning acquisition  step 3 of 7 (line 12)  12.4 s  error 3.2 px
std::string progressLine(std::string_view name, const ProgressReport& report, int width);
// The same before the run has sent a report: "morning acquisition  starting".
std::string progressLine(std::string_view name, int width);
// `text` cut to at most `width` characters, never inside one.
std::string cutToWidth(std::string text, int width);

}  // namespace tb::run
