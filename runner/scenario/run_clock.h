#pragma once
// What a run's time counts. On the wall clock the bench paces itself, as it does alone; in
// lockstep it runs on simulated time and begins each cycle once the controller has answered the
// last inp.txt, so that a run is as fast as its controller and the same on every run.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tb::run {

enum class RunClock { Real, Lockstep };

std::string_view clockName(RunClock);  // "real", "lockstep"
std::optional<RunClock> clockByName(std::string_view);

// In lockstep, how long a cycle waits on the wall clock for the controller's answer before it
// goes ahead without one; unset: for ever (a controller held in a debugger).
using AnswerTimeout = std::optional<std::chrono::milliseconds>;
inline constexpr std::chrono::milliseconds kDefaultAnswerTimeout{1000};

// How long a whole run may take on the wall clock before it is ended with the verdict timeout;
// unset: no limit. Unless a scenario or the command line says otherwise, a lockstep run, whose
// pace is its controller's, has kDefaultLockstepRunTimeout; a run on the wall clock lasts what its
// steps say and has none.
using RunTimeout = std::optional<std::chrono::milliseconds>;
inline constexpr std::chrono::minutes kDefaultLockstepRunTimeout{10};

// "none", or a duration on the wall clock ("1s", "250ms", "2min"); cycles are no measure of wall
// time. Throws std::invalid_argument saying what is accepted.
AnswerTimeout parseAnswerTimeout(std::string_view text);
// What parseAnswerTimeout() and parseRunTimeout() read back as the same timeout: "none", or
// whole milliseconds.
std::string answerTimeoutText(AnswerTimeout timeout);
// The same for a run's timeout.
RunTimeout parseRunTimeout(std::string_view text);

}  // namespace tb::run
