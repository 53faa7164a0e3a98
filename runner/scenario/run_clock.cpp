/*
 * Turns clocks and wall-clock timeouts into text and back. Both timeout parsers go through
 * wallTimeout(), differ only in the words of their messages, and report bad text as
 * std::invalid_argument, to which the scenario loader adds the place. An unset result means no
 * limit, not a failed parse.
 */
#include "runner/scenario/run_clock.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "runner/scenario/duration.h"
#include "runner/text/text.h"

namespace tb::run {

std::string_view clockName(RunClock c) {
    switch (c) {
        case RunClock::Real: return "real";
        case RunClock::Lockstep: return "lockstep";
    }
    return "?";
}

std::optional<RunClock> clockByName(std::string_view name) {
    for (const RunClock c : {RunClock::Real, RunClock::Lockstep})
        if (clockName(c) == name) return c;
    return std::nullopt;
}

namespace {

// "none" (unset), or a wall time of at least a millisecond, so that a wait always gives the
// controller a chance. `what` and `none` name them in a message.
std::optional<std::chrono::milliseconds> wallTimeout(std::string_view text, const std::string& what,
                                                     const std::string& none, const std::string& example) {
    if (text == "none") return std::nullopt;
    Duration d;
    try {
        d = parseDuration(text);
    } catch (const std::invalid_argument& e) {
        // parseDuration() knows nothing of 'none', so its message is extended here with the one
        // other word accepted.
        throw std::invalid_argument(std::string(e.what()) + "; or 'none' " + none);
    }
    if (d.inCycles)
        throw std::invalid_argument("bad " + what + " " + inQuotes(text) + ": it is wall time, not cycles (write e.g. " +
                                    example + ", or 'none')");
    // Rounded to whole milliseconds before the floor is applied: 0.25 s gives 250, while 0.0002 s
    // rounds to 0 and is raised to 1.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(d.seconds * 1000)));
}

}  // namespace

AnswerTimeout parseAnswerTimeout(std::string_view text) {
    return wallTimeout(text, "answer timeout", "to wait for ever", "1s, 250ms");
}

RunTimeout parseRunTimeout(std::string_view text) {
    return wallTimeout(text, "run timeout", "for no limit", "90s, 5min");
}

std::string answerTimeoutText(AnswerTimeout timeout) {
    return timeout ? std::to_string(timeout->count()) + "ms" : "none";
}

}  // namespace tb::run
