#pragma once
// Every running figure of a run in one table: its name, what it counts, which way it gets
// better, how much worse than a baseline's it may get, and how the reports show it. The
// console, the page, JUnit, results.json, comparisons, baselines, the controller matrix and
// ranking, and the condition language all take a figure's facts from its row.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tb::run {

// What a figure's value is.
enum class FigureKind {
    Count,    // of cycles, steps or commands
    Flag,     // 0 or 1; may stand alone in a condition
    Pixels,   // a distance on the bench's picture
    Seconds,  // of the run's own time
    Share,    // of cycles, 0 to 1
    Rate,     // per second of the run's own time
};

enum class Better { Higher, Lower, Neither };

// How much worse than in a baseline's run a figure may get before the run counts as regressed:
// an amount in the figure's own unit ("0.02") or a share of the baseline's value ("20%").
struct Tolerance {
    double amount = 0;  // in the figure's unit, or in percent of the baseline's value; never negative
    bool percent = false;
    friend bool operator==(const Tolerance&, const Tolerance&) = default;
};

// Where a figure is shown beside the full lists (results.json, JUnit, comparisons, a page's
// details of a run): on each run's console line, or as a key figure of a run's row on the page.
enum FigureShown : unsigned { kInFiles = 0, kOnConsoleLine = 1, kInPageTable = 2 };

struct FigureRow {
    std::string_view name;
    FigureKind kind;
    // What a baseline calls a regression and a ranking puts first. The counts of steps,
    // commands and tracked cycles say how a run went, not how well: neither.
    Better better;
    // Where a scenario sets none; none for a figure that gets better neither way, which is
    // never compared.
    std::optional<Tolerance> tolerance;
    // A percentage allows at least this much, in the figure's unit, so that 0 -> 0.1 px or one
    // reversal more than none is not a regression.
    double floor;
    int decimals;  // as every report shows it to a reader
    unsigned shown;
};

namespace figure_table_detail {
constexpr Tolerance kShare{20, true};
constexpr double kPixelFloor = 0.5, kSecondsFloor = 1, kCountFloor = 2;
constexpr int kSecondsDecimals = 1, kPixelDecimals = 2, kShareDecimals = 3, kCountDecimals = 0, kRateDecimals = 3;
constexpr unsigned kBoth = kOnConsoleLine | kInPageTable;
}  // namespace figure_table_detail

// In the order of the figure variables (runner/scenario/variables.h), which holds them to it.
inline constexpr auto kFigureTable = [] {
    using namespace figure_table_detail;
    using K = FigureKind;
    using B = Better;
    constexpr std::optional<Tolerance> none;
    return std::array{
        FigureRow{"acquired-after", K::Seconds, B::Lower, kShare, kSecondsFloor, kSecondsDecimals, kOnConsoleLine},
        FigureRow{"error-median", K::Pixels, B::Lower, kShare, kPixelFloor, kPixelDecimals, kBoth},
        FigureRow{"error-p95", K::Pixels, B::Lower, kShare, kPixelFloor, kPixelDecimals, kInFiles},
        FigureRow{"error-max", K::Pixels, B::Lower, kShare, kPixelFloor, kPixelDecimals, kInFiles},
        FigureRow{"on-sun", K::Share, B::Higher, Tolerance{0.02, false}, 0, kShareDecimals, kBoth},
        FigureRow{"tracked-cycles", K::Count, B::Neither, none, 0, kCountDecimals, kInFiles},
        FigureRow{"steps-o", K::Count, B::Neither, none, 0, kCountDecimals, kInFiles},
        FigureRow{"steps-v", K::Count, B::Neither, none, 0, kCountDecimals, kInFiles},
        FigureRow{"reversals-o", K::Count, B::Lower, kShare, kCountFloor, kCountDecimals, kOnConsoleLine},
        FigureRow{"reversals-v", K::Count, B::Lower, kShare, kCountFloor, kCountDecimals, kInFiles},
        FigureRow{"end-stop-cycles", K::Count, B::Lower, kShare, kCountFloor, kCountDecimals, kInFiles},
        FigureRow{"commands", K::Count, B::Neither, none, 0, kCountDecimals, kInFiles},
        FigureRow{"bad-commands", K::Count, B::Lower, kShare, kCountFloor, kCountDecimals, kInFiles},
        FigureRow{"unanswered", K::Count, B::Lower, kShare, kCountFloor, kCountDecimals, kInFiles},
        FigureRow{"late", K::Count, B::Lower, kShare, kCountFloor, kCountDecimals, kInFiles},
        // Fewer is better (renamed answers are never read half-written on the wall clock), but
        // how a controller writes says nothing of how it tracks: no baseline compares it.
        FigureRow{"in-place", K::Count, B::Lower, none, 0, kCountDecimals, kInFiles},
        // Lower is better (a ranking or a rubric may go by them), but CPU time depends on the
        // machine and its load: no baseline compares them.
        FigureRow{"controller-cpu", K::Rate, B::Lower, none, 0, kRateDecimals, kInFiles},
        FigureRow{"printed-bytes", K::Count, B::Lower, none, 0, kCountDecimals, kInFiles},
        FigureRow{"reaped", K::Count, B::Lower, none, 0, kCountDecimals, kInFiles},
    };
}();

// For a number shown beside the figures that is none of them.
inline constexpr int kOtherDecimals = 2;

// How a figure that is not known is written on the console, the pages and in JUnit
// properties; result.json writes null.
inline constexpr std::string_view kUnknownFigureText = "n/a";

// The figure a figure since a mark is of: "on-sun since acquired" -> "on-sun".
constexpr std::string_view baseFigure(std::string_view figure) {
    const auto since = figure.find(" since ");
    return since == std::string_view::npos ? figure : figure.substr(0, since);
}

// The row of a figure, or of the figure a figure since a mark is of; null for any other name.
constexpr const FigureRow* figureRow(std::string_view figure) {
    figure = baseFigure(figure);
    for (const FigureRow& row : kFigureTable)
        if (row.name == figure) return &row;
    return nullptr;
}

// Neither for a name that is no figure.
constexpr Better betterWay(std::string_view figure) {
    const FigureRow* row = figureRow(figure);
    return row ? row->better : Better::Neither;
}

// None for a figure that gets better neither way, and for a name that is no figure.
constexpr std::optional<Tolerance> defaultTolerance(std::string_view figure) {
    const FigureRow* row = figureRow(figure);
    return row ? row->tolerance : std::nullopt;
}

constexpr double toleranceFloor(std::string_view figure) {
    const FigureRow* row = figureRow(figure);
    return row ? row->floor : 0;
}

// kOtherDecimals for a name that is no figure.
constexpr int figureDecimals(std::string_view figure) {
    const FigureRow* row = figureRow(figure);
    return row ? row->decimals : kOtherDecimals;
}

// The value as every report shows it to a reader: the figure's decimals (trailing zeros
// dropped), or kUnknownFigureText when it is not known (NaN).
std::string figureValueText(std::string_view figure, double value);

// A change of the figure's value, signed: "+10", "-0.05"; "0" when it rounds to nothing.
std::string figureChangeText(std::string_view figure, double change);

}  // namespace tb::run
