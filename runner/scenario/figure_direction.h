#pragma once
// Which way a figure gets better: what a baseline calls a regression and a ranking puts first.

#include <string_view>

namespace tb::run {

enum class Better { Higher, Lower, Neither };

// The figure a figure since a mark is of: "on-sun since acquired" -> "on-sun".
constexpr std::string_view baseFigure(std::string_view figure) {
    const auto since = figure.find(" since ");
    return since == std::string_view::npos ? figure : figure.substr(0, since);
}

// on-sun is better higher; the times, errors, reversals, end-stop cycles, bad commands and
// unanswered cycles lower. The counts of steps, commands and tracked cycles say how a run went,
// not how well: neither. A figure since a mark ("on-sun since acquired") goes as its figure.
constexpr Better betterWay(std::string_view figure) {
    figure = baseFigure(figure);
    if (figure == "on-sun") return Better::Higher;
    for (std::string_view lower : {"acquired-after", "error-median", "error-p95", "error-max", "reversals-o",
                                   "reversals-v", "end-stop-cycles", "bad-commands", "unanswered"})
        if (figure == lower) return Better::Lower;
    return Better::Neither;
}

}  // namespace tb::run
