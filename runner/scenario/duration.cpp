/*
 * Reads a duration written as a number and a unit, and writes one back. The text is cut where its
 * leading digits and dots end; the unit then decides whether the number is read as a whole count
 * of cycles or as a real number scaled to seconds. Each way has its own upper limit, and whatever
 * is refused leaves as one exception that quotes the text as given.
 */
#include "runner/scenario/duration.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "runner/text/text.h"

namespace tb::run {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// What a unit that is not one says; "1e30s" reads as 1 in the unit "e30s".
std::string unknownUnit(std::string_view unit) {
    // A digit or sign must follow the 'e', so "5e-3s" gets the hint about exponents while "5eons"
    // is just an unknown unit.
    const bool exponent = unit.size() > 1 && (unit[0] == 'e' || unit[0] == 'E') &&
                          (std::isdigit(static_cast<unsigned char>(unit[1])) || unit[1] == '-' || unit[1] == '+');
    return "unknown unit " + inQuotes(unit) + (exponent ? "; the number is written without an exponent" : "") +
           "; the units are ms, s, min and cycles";
}

}  // namespace

// Milliseconds and minutes were turned into seconds by parsing, so "500ms" comes back as "0.5s".
std::string Duration::text() const {
    if (inCycles) return counted(cycles, "cycle");
    return numberText(seconds) + "s";
}

Duration parseDuration(std::string_view text) {
    const std::string_view s = trimmed(text);
    const auto bad = [&](const std::string& why) {
        return std::invalid_argument("bad duration " + inQuotes(text) + ": " + why +
                                     " (write e.g. 90s, 500ms, 2min, 30 cycles)");
    };
    if (s.empty()) throw bad("it is empty");

    std::size_t numberEnd = 0;
    // Signs are not taken, so "-5s" fails for not starting with a number. Several dots are:
    // "1.2.3s" yields the number "1.2.3", which from_chars() reads only up to "1.2" and which is
    // then refused.
    while (numberEnd < s.size() &&
           (std::isdigit(static_cast<unsigned char>(s[numberEnd])) || s[numberEnd] == '.'))
        ++numberEnd;
    const std::string_view number = s.substr(0, numberEnd);
    const std::string_view unit = trimmed(s.substr(numberEnd));
    if (number.empty()) throw bad("it does not start with a number");

    Duration d;
    if (unit == "cycle" || unit == "cycles") {
        // A cycle lasts at least 10 ms; more cycles than fit in a week are refused the same way.
        constexpr long kMaxCycles = static_cast<long>(kMaxDurationSeconds * 100);
        const std::string tooMany = "too large (at most " + counted(kMaxCycles, "cycle") + ", a week of the shortest)";
        long n = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
        const bool whole = end == number.data() + number.size();
        // Overflow is told apart from bad syntax, so a count too long for a long is called too
        // large, while "1.5 cycles", where reading stops at the dot, is called not whole.
        if (whole && ec == std::errc::result_out_of_range) throw bad(tooMany);
        if (!whole || ec != std::errc()) throw bad("a number of cycles is a whole number");
        if (n < 1) throw bad("it must be more than zero");
        if (n > kMaxCycles) throw bad(tooMany);
        d.inCycles = true;
        d.cycles = n;
        return d;
    }

    double v = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    if (ec != std::errc() || end != number.data() + number.size()) throw bad("bad number");
    double scale = 0;
    // A bare number could as well mean milliseconds or cycles: the unit is always written.
    if (unit.empty()) throw bad("it has no unit; " + std::string(number) + "s for seconds");
    if (unit == "s") scale = 1;
    else if (unit == "ms") scale = 0.001;
    else if (unit == "min") scale = 60;
    else throw bad(unknownUnit(unit));
    d.seconds = v * scale;
    if (!(d.seconds > 0)) throw bad("it must be more than zero");
    // The limit itself is accepted: 10080min is exactly 604800 s and passes, 10081min does not.
    if (d.seconds > kMaxDurationSeconds) throw bad("it is longer than a week");
    return d;
}

}  // namespace tb::run
