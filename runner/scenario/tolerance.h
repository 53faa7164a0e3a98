#pragma once
// A scenario's tolerances against a baseline, read and written as the reports show them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/figures/figure_table.h"

namespace tb::run {

// A scenario's own tolerance for one of its figures.
struct FigureTolerance {
    std::string figure;
    Tolerance tolerance;
    friend bool operator==(const FigureTolerance&, const FigureTolerance&) = default;
};

// "0.05", "20%", "1.5 %"; a sign, when written, is the way the figure gets worse ("-0.02" for
// on-sun, "+20%" for an error), as the reports show it. Nothing for any other text.
std::optional<Tolerance> parseTolerance(std::string_view text, Better better);

// The tolerance as the reports show it, signed the way the figure gets worse: "-0.02", "+20%".
std::string toleranceText(const Tolerance& t, Better better);

}  // namespace tb::run
