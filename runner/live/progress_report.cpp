#include "runner/live/progress_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "runner/text/text.h"

namespace tb::run {

namespace {

// What every line of the protocol starts with, so that nothing else is ever taken for one.
constexpr std::string_view kTag = "progress";

// The bytes of `text` that make up at most `width` characters.
std::size_t firstCharacters(std::string_view text, int width) {
    std::size_t end = 0;
    for (int n = 0; n < width && end < text.size(); ++n) end += std::max<std::size_t>(1, utf8Length(text.substr(end)));
    return std::min(end, text.size());
}

}  // namespace

std::string cutToWidth(std::string text, int width) {
    text.resize(firstCharacters(text, std::max(width, 0)));
    return text;
}

ProgressReport reportOf(const Scenario& scenario, const RunProgress& progress) {
    const std::size_t steps = scenario.steps.size();
    ProgressReport r;
    r.steps = static_cast<int>(steps);
    r.step = static_cast<int>(std::min(progress.step + 1, steps));
    r.line = progress.step < steps ? scenario.steps[progress.step].pos.line : 0;
    r.time = progress.time;
    r.error = progress.error;
    return r;
}

std::string encodeProgress(const ProgressReport& r) {
    const auto number = [](double v) { return std::isnan(v) ? std::string("nan") : numberText(v); };
    return std::string(kTag) + ' ' + std::to_string(r.step) + ' ' + std::to_string(r.steps) + ' ' +
           std::to_string(r.line) + ' ' + number(r.time) + ' ' + number(r.error);
}

std::optional<ProgressReport> decodeProgress(std::string_view line) {
    if (!line.starts_with(kTag)) return std::nullopt;
    const char* p = line.data() + kTag.size();
    const char* const end = line.data() + line.size();
    const auto field = [&](auto& value) {
        if (p == end || *p != ' ') return false;
        const auto [next, ec] = std::from_chars(p + 1, end, value);
        p = next;
        return ec == std::errc();
    };
    ProgressReport r;
    if (!field(r.step) || !field(r.steps) || !field(r.line) || !field(r.time) || !field(r.error) || p != end)
        return std::nullopt;
    return r;
}

std::string progressLine(std::string_view name, int width) {
    return cutToWidth(shownOnTerminal(name) + "  starting", width);
}

std::string progressLine(std::string_view name, const ProgressReport& r, int width) {
    std::string text = shownOnTerminal(name);
    text += "  step " + std::to_string(r.step) + " of " + std::to_string(r.steps);
    if (r.line > 0) text += " (line " + std::to_string(r.line) + ")";
    text += "  " + numberText(r.time, 1) + " s";
    if (!std::isnan(r.error)) text += "  error " + numberText(r.error, 1) + " px";
    return cutToWidth(std::move(text), width);
}

}  // namespace tb::run
