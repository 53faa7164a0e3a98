#pragma once
// Conversions to integers round to the nearest integer, ties to even, everywhere.

#include <cmath>
#include <cstdint>

namespace tb {

inline double roundHalfEven(double v) { return std::nearbyint(v); }  // default mode: to nearest, ties to even

// Values beyond the 16-bit range saturate instead of wrapping.
inline std::int16_t toInt16(double v) {
    const double r = roundHalfEven(v);
    if (!(r >= INT16_MIN)) return INT16_MIN;  // also catches NaN
    if (r > INT16_MAX) return INT16_MAX;
    return static_cast<std::int16_t>(r);
}

constexpr double kPi = 3.1415;  // the value of pi used for every angle

}  // namespace tb
