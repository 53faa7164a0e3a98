/*
 * Formats figures and their changes with the decimals of the figure's row.
 */
#include "runner/figures/figure_table.h"

#include <cmath>

#include "runner/text/text.h"

namespace tb::run {

std::string figureValueText(std::string_view figure, double value) {
    return std::isnan(value) ? std::string(kUnknownFigureText) : numberText(value, figureDecimals(figure));
}

std::string figureChangeText(std::string_view figure, double change) {
    const std::string text = numberText(change, figureDecimals(figure));
    // The rounded text is checked too, so a tiny rise shows "0", not "+0".
    return change > 0 && text != "0" ? '+' + text : text;
}

}  // namespace tb::run
