#pragma once
// How long a step waits or lasts: "90s", "500ms", "2min", "30 cycles", "1 cycle"; the unit is
// always written. Always more than zero; kept in the unit it was given in (seconds or cycles).

#include <string>
#include <string_view>

namespace tb::run {

struct Duration {
    double seconds = 0;    // when !inCycles
    long cycles = 0;       // when inCycles
    bool inCycles = false;

    // As a person would write it back: "90s", "0.5s", "30 cycles".
    std::string text() const;
    friend bool operator==(const Duration&, const Duration&) = default;
};

// The longest duration accepted, one week, so that nothing downstream overflows.
inline constexpr double kMaxDurationSeconds = 7 * 24 * 3600.0;

// Throws std::invalid_argument with a message saying what is wrong and what is accepted.
Duration parseDuration(std::string_view text);

}  // namespace tb::run
