/*
 * Reckons how far a run has come and puts it into text, both for the pipe and for the terminal. On
 * the run's side reportOf() condenses the progress, with simulatedLeft() bounding the time to
 * come, and encodeProgress() makes a line of it; decodeProgress() rebuilds the report from that
 * line, and progressLine() words it for a person. The encoder and the decoder must keep the same
 * fields in the same order.
 */
#include "runner/live/progress_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "runner/text/text.h"
#include "ui/window_limits.h"

namespace tb::run {

namespace {

// What every line of the protocol starts with, so that nothing else is ever taken for one.
constexpr std::string_view kTag = "progress";

// The bytes of `text` that make up at most `width` characters.
std::size_t firstCharacters(std::string_view text, int width) {
    std::size_t end = 0;
    // Advances by at least a byte each turn; the last character may claim more bytes than the text
    // has, hence the min() below.
    for (int n = 0; n < width && end < text.size(); ++n) end += std::max<std::size_t>(1, utf8Length(text.substr(end)));
    return std::min(end, text.size());
}

// The most a step may take, s, at a cycle of `period` s.
double stepBound(const Step& st, double period) {
    const double sunTick = kSunTickMs / 1000.0;
    switch (st.kind) {
        case StepKind::WaitUntil:
        case StepKind::ExpectFor:
        // 50 cycles at a period of 0.02 s come to 1 s.
        case StepKind::Delay: return st.duration.inCycles ? static_cast<double>(st.duration.cycles) * period : st.duration.seconds;
        case StepKind::Sun: return sunTick;
        case StepKind::Click:
            return st.click == ClickTarget::SunPlus || st.click == ClickTarget::SunMinus ? sunTick : period;
        case StepKind::Mark:
        case StepKind::Expect:
        case StepKind::Screenshot: return 0;
        default: return period;
    }
}

}  // namespace

// Walks the finished steps too, as a speed step among them sets the period for those after it.
// With a period of 0.02 s, 4 s into a 10 s delay that is followed by a speed step to 50 and a
// delay of 100 cycles, it gives 6 + 0.02 + 100 * 0.05 = 11.02 s.
double simulatedLeft(const Scenario& scenario, std::size_t step, double elapsed) {
    double period = (scenario.start.speed ? *scenario.start.speed : kStartSpeed) / 1000.0;
    double left = 0;
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
        const Step& st = scenario.steps[i];
        const double bound = stepBound(st, period);
        // A step that has overrun its bound counts as 0 and takes nothing off the later ones.
        if (i == step) left += std::max(0.0, bound - elapsed);
        else if (i > step) left += bound;
        // Comes after the bound is taken, so the speed step itself is counted at the old period.
        if (st.kind == StepKind::Speed) period = st.speed / 1000.0;
    }
    return left;
}

std::string durationText(double seconds) {
    // Rounded before it is split, so 59.6 reads "1 min 0 s" and not "60 s". From an hour on the
    // seconds are dropped: 3725 reads "1 h 2 min".
    const long s = std::lround(std::max(seconds, 0.0));
    if (s < 60) return std::to_string(s) + " s";
    if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

std::string cutToWidth(std::string text, int width) {
    text.resize(firstCharacters(text, std::max(width, 0)));
    return text;
}

ProgressReport reportOf(const Scenario& scenario, const RunProgress& progress) {
    const std::size_t steps = scenario.steps.size();
    ProgressReport r;
    r.steps = static_cast<int>(steps);
    // Progress counts steps from 0 and the report from 1; the min() keeps it at the last step once
    // all are done.
    r.step = static_cast<int>(std::min(progress.step + 1, steps));
    r.line = progress.step < steps ? scenario.steps[progress.step].pos.line : 0;
    r.time = progress.time;
    r.error = progress.error;
    // NaN means no start time is known for the step, so its whole bound is still counted.
    const double elapsed = std::isnan(progress.stepStarted) ? 0 : progress.time - progress.stepStarted;
    r.left = simulatedLeft(scenario, progress.step, elapsed);
    return r;
}

std::string encodeProgress(const ProgressReport& r) {
    const auto number = [](double v) { return std::isnan(v) ? std::string("nan") : numberText(v); };
    return std::string(kTag) + ' ' + std::to_string(r.step) + ' ' + std::to_string(r.steps) + ' ' +
           std::to_string(r.line) + ' ' + number(r.time) + ' ' + number(r.error) + ' ' + number(r.left);
}

std::optional<ProgressReport> decodeProgress(std::string_view line) {
    if (!line.starts_with(kTag)) return std::nullopt;
    const char* p = line.data() + kTag.size();
    const char* const end = line.data() + line.size();
    // Takes exactly one space and then a value, moving p past it. from_chars() skips no blanks, so
    // a doubled space fails, and it accepts the "nan" that encodeProgress() writes.
    const auto field = [&](auto& value) {
        if (p == end || *p != ' ') return false;
        const auto [next, ec] = std::from_chars(p + 1, end, value);
        p = next;
        return ec == std::errc();
    };
    ProgressReport r;
    if (!field(r.step) || !field(r.steps) || !field(r.line) || !field(r.time) || !field(r.error) || !field(r.left) ||
        p != end)
        return std::nullopt;
    return r;
}

std::string progressLine(std::string_view name, int width) {
    return cutToWidth(shownOnTerminal(name) + "  starting", width);
}

std::string progressLine(std::string_view name, const ProgressReport& r, int width, double wallLeft) {
    std::string text = shownOnTerminal(name);
    text += "  step " + std::to_string(r.step) + " of " + std::to_string(r.steps);
    if (r.line > 0) text += " (line " + std::to_string(r.line) + ")";
    text += "  " + numberText(r.time, 1) + " s";
    if (r.left >= 0) {
        const double whole = r.time + r.left;
        // 12.4 s done with 75.6 left is 1240 / 88, shown as 14 %. Rounding down keeps 99.7 from
        // reading as 100; a run with nothing done and nothing left reads 100.
        const long percent = whole > 0 ? static_cast<long>(std::floor(100 * r.time / whole)) : 100;
        text += " (" + std::to_string(percent) + " %)";
    }
    if (wallLeft >= 0) text += "  " + durationText(wallLeft) + " left";
    if (!std::isnan(r.error)) text += "  error " + numberText(r.error, 1) + " px";
    // Cut last, so a narrow terminal loses the error first and keeps the name longest.
    return cutToWidth(std::move(text), width);
}

}  // namespace tb::run
