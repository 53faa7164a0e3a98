#pragma once

#include <cmath>

namespace tb::run {

// A step of 1, 2 or 5 times a power of ten that divides `range` into about `parts`: with one
// part, the smallest such round number that is at least `range`.
inline double niceStep(double range, int parts) {
    const double raw = range / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

}  // namespace tb::run
