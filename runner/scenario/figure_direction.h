#pragma once
// Which way a figure gets better: what a baseline calls a regression and a ranking puts first.

#include <string_view>

namespace tb::run {

enum class Better { Higher, Lower, Neither };

// on-sun is better higher; the times, errors, reversals, end-stop cycles, bad commands and
// unanswered cycles lower. The counts of steps, commands and tracked cycles say how a run went,
// not how well: neither. A figure since a mark ("on-sun since acquired") goes as its figure.
constexpr Better betterWay(std::string_view figure) {
    if (const auto since = figure.find(" since "); since != std::string_view::npos) figure = figure.substr(0, since);
    if (figure == "on-sun") return Better::Higher;
    for (std::string_view lower : {"acquired-after", "error-median", "error-p95", "error-max", "reversals-o",
                                   "reversals-v", "end-stop-cycles", "bad-commands", "unanswered"})
        if (figure == lower) return Better::Lower;
    return Better::Neither;
}

}  // namespace tb::run
