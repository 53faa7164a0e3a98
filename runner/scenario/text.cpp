#include "runner/scenario/text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tb::run {

namespace {

// Beyond this, fixed notation would be long and the decimals meaningless.
constexpr double kFixedLimit = 1e15;

char* writeShortest(char* first, double v) {
    return std::to_chars(first, first + kNumberTextMax, v).ptr;
}

}  // namespace

char* writeNumber(char* first, double v, int decimals) {
    if (std::isnan(v)) return first;
    if (v == 0) {  // also -0
        *first = '0';
        return first + 1;
    }
    // This has to come before the cast to long long below, which is undefined for infinity and for
    // values out of that type's range. 1e20 leaves here as 1e+20.
    if (!std::isfinite(v) || std::fabs(v) >= kFixedLimit) return writeShortest(first, v);
    if (v == std::trunc(v)) return std::to_chars(first, first + kNumberTextMax, static_cast<long long>(v)).ptr;
    if (decimals < 0) return writeShortest(first, v);

    // Sign, 15 digits, point and 17 decimals stay within kNumberTextMax.
    if (decimals > 17) decimals = 17;
    char* last = std::to_chars(first, first + kNumberTextMax, v, std::chars_format::fixed, decimals).ptr;
    // Drop trailing zeros and a bare decimal point: 60.300000 -> 60.3, 2.000000 -> 2.
    if (std::memchr(first, '.', static_cast<size_t>(last - first))) {
        while (last[-1] == '0') --last;
        if (last[-1] == '.') --last;
    }
    // A tiny value may round to "-0".
    if (last - first == 2 && first[0] == '-' && first[1] == '0') {
        // For example, -0.004 at 2 decimals is first -0.00, is trimmed to -0 and ends as 0.
        first[0] = '0';
        return first + 1;
    }
    return last;
}

std::string numberText(double v, int decimals) {
    char text[kNumberTextMax];
    return std::string(text, writeNumber(text, v, decimals));
}

}  // namespace tb::run
