#pragma once
// How much worse than in a baseline's run a figure may get before the run counts as regressed:
// an amount in the figure's own unit ("0.02") or a share of the baseline's value ("20%").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/scenario/figure_direction.h"

namespace tb::run {

struct Tolerance {
    double amount = 0;     // in the figure's unit, or in percent of the baseline's value; never negative
    bool percent = false;
    friend bool operator==(const Tolerance&, const Tolerance&) = default;
};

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
