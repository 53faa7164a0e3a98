#pragma once
// Numbers as the runner writes them in traces, console lines and reports: whole numbers as
// integers, other reals rounded to a number of decimals with trailing zeros dropped.

#include <string>

namespace tb::run {

// Enough for any value in any of the forms below.
constexpr int kNumberTextMax = 40;

// Shortest text that reads back as the same double (for machine readers).
constexpr int kShortestRoundTrip = -1;

// Writes v into [first, first + kNumberTextMax) and returns the end. NaN writes nothing.
// decimals >= 0 rounds to that many decimals (ties as printf does); kShortestRoundTrip keeps
// every bit. Whole numbers are written without a decimal point; "-0" is written as "0".
char* writeNumber(char* first, double v, int decimals);

std::string numberText(double v, int decimals);

}  // namespace tb::run
