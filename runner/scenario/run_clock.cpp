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

AnswerTimeout parseAnswerTimeout(std::string_view text) {
    if (text == "none") return std::nullopt;
    Duration d;
    try {
        d = parseDuration(text);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string(e.what()) + "; or 'none' to wait for ever");
    }
    if (d.inCycles)
        throw std::invalid_argument("bad answer timeout " + inQuotes(text) +
                                    ": it is wall time, not cycles (write e.g. 1s, 250ms, or 'none')");
    // At least a millisecond, so that a wait always gives the controller a chance.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(d.seconds * 1000)));
}

std::string answerTimeoutText(AnswerTimeout timeout) {
    return timeout ? std::to_string(timeout->count()) + "ms" : "none";
}

}  // namespace tb::run
