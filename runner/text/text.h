#pragma once
// How the runner writes things in traces, console lines, reports and messages, so that the same
// thing reads the same everywhere.
//
// Numbers: whole numbers as integers, other reals rounded to a number of decimals with trailing
// zeros dropped, or with every digit that tells them apart.
//
// Names and values in messages: in single quotes, 'error < 10', and shown as they were written
// even where they hold what a terminal would not show.
//
// Counted nouns: "1 cycle", "2 cycles".

#include <cstddef>
#include <string>
#include <string_view>

namespace tb::run {

// Enough for any value in any of the forms below.
constexpr int kNumberTextMax = 40;

// Shortest text that reads back as the same double (for machine readers).
constexpr int kShortestRoundTrip = -1;

// Writes v into [first, first + kNumberTextMax) and returns the end. NaN writes nothing.
// decimals >= 0 rounds to that many decimals (ties as printf does); kShortestRoundTrip keeps
// every bit. Whole numbers are written without a decimal point; "-0" is written as "0".
char* writeNumber(char* first, double v, int decimals);

// The default suits messages: 100000 rather than 1e+05, 0.25 rather than 0.250000.
std::string numberText(double v, int decimals = kShortestRoundTrip);

// The number of bytes of the UTF-8 character s starts with (1 to 4), or 0 when its first byte
// starts none.
std::size_t utf8Length(std::string_view s);

// s in single quotes, as escaped() writes it.
std::string inQuotes(std::string_view s);
// s with each control character and each byte that starts no UTF-8 character written as \xNN
// (\n, \r and \t as such), and each character that is invisible yet reorders or breaks the text
// around it (a bidi override or isolate, a C1 control, a line separator) as \uXXXX, so that it
// stays on one line, in the order it was written, and shows every byte.
std::string escaped(std::string_view s);
// A line for the terminal: the same, but line feeds and tabs stay as they are, so that a message
// of several lines keeps its shape. Nothing a scenario or a controller names can then move the
// text after it, recolour the terminal or move its cursor; nor can a line of it be a CI log's
// workflow command: a "::" that begins a line (past its spaces) is written "\u003a:", and
// "##[" anywhere "##\u005b".
std::string shownOnTerminal(std::string_view s);

// n and the noun, singular for 1 and plural otherwise; the plural is one + "s" unless given.
std::string counted(long long n, std::string_view one, std::string_view many = {});

}  // namespace tb::run
