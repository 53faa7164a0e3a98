#include "runner/report/controller_matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runner/report/figure_direction.h"
#include "runner/scenario/text.h"

namespace tb::run {

namespace {

// Enough to tell controllers apart by a figure in the table and the ranking.
constexpr int kFigureDecimals = 3;

std::string figureText(double v) {
    return std::isnan(v) ? std::string(kUnknownFigureText) : numberText(v, kFigureDecimals);
}

// Where `key` stands in `keys`, added at the end when it is not there yet.
template <typename Key>
std::size_t indexOf(std::vector<Key>& keys, Key key) {
    const auto it = std::find(keys.begin(), keys.end(), key);
    if (it != keys.end()) return static_cast<std::size_t>(it - keys.begin());
    keys.push_back(std::move(key));
    return keys.size() - 1;
}

// The rows of a table, each cell padded to its column's widest, two blanks between columns.
std::vector<std::string> tableLines(const std::vector<std::vector<std::string>>& rows, std::string_view indent) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], row[c].size());
        }
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line(indent);
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) line += std::string(widths[c] - row[c].size() + 2, ' ');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

ControllerMatrix::ControllerMatrix(const std::vector<RepeatSummary>& scenarios, std::string figure)
    : figure_(std::move(figure)) {
    // A scenario is its file and its name: two files may give the same name.
    std::vector<std::pair<std::string, std::string>> scenarioKeys;
    struct Placed {
        std::size_t scenario, controller;
        Cell cell;
    };
    std::vector<Placed> placed;
    for (const RepeatSummary& s : scenarios) {
        const ScenarioResult& r = s.representative();
        const std::size_t row = indexOf(scenarioKeys, std::pair{r.file, r.name});
        if (row == scenarios_.size()) scenarios_.push_back(r.name);
        const std::size_t column = indexOf(controllers_, r.controllerName);
        placed.push_back({row, column, {true, s.verdict(), s.figure(figure_).median}});
    }
    cells_.resize(scenarios_.size() * controllers_.size());
    for (const Placed& p : placed) cells_[p.scenario * controllers_.size() + p.controller] = p.cell;
    rank();
}

const ControllerMatrix::Cell& ControllerMatrix::cell(std::size_t scenario, std::size_t controller) const {
    return cells_.at(scenario * controllers_.size() + controller);
}

void ControllerMatrix::rank() {
    for (std::size_t c = 0; c < controllers_.size(); ++c) {
        Rank rank;
        rank.controller = controllers_[c];
        double sum = 0;
        int known = 0;
        for (std::size_t s = 0; s < scenarios_.size(); ++s) {
            const Cell& here = cell(s, c);
            if (!here.ran) continue;
            ++rank.scenarios;
            rank.passed += isSuccess(here.verdict);
            if (!std::isnan(here.figure)) sum += here.figure, ++known;
        }
        if (known) rank.figure = sum / known;
        ranking_.push_back(std::move(rank));
    }
    const Better way = betterWay(figure_);
    // Whether a is better than b by the figure alone; a figure not known is worse than any.
    auto betterFigure = [way](double a, double b) {
        if (way == Better::Neither || std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        return way == Better::Higher ? a > b : a < b;
    };
    auto better = [&](const Rank& a, const Rank& b) {
        if (a.passed != b.passed) return a.passed > b.passed;
        return betterFigure(a.figure, b.figure);
    };
    std::stable_sort(ranking_.begin(), ranking_.end(), better);
    for (std::size_t i = 0; i < ranking_.size(); ++i)
        ranking_[i].place = i > 0 && !better(ranking_[i - 1], ranking_[i]) ? ranking_[i - 1].place : static_cast<int>(i) + 1;
}

std::vector<std::string> ControllerMatrix::lines() const {
    std::vector<std::vector<std::string>> table{{"scenario"}};
    table.front().insert(table.front().end(), controllers_.begin(), controllers_.end());
    for (std::size_t s = 0; s < scenarios_.size(); ++s) {
        std::vector<std::string> row{scenarios_[s]};
        for (std::size_t c = 0; c < controllers_.size(); ++c) {
            const Cell& here = cell(s, c);
            row.push_back(here.ran ? std::string(verdictName(here.verdict)) + ' ' + figureText(here.figure) : "-");
        }
        table.push_back(std::move(row));
    }
    std::vector<std::string> lines{"verdicts and " + figure_ + ", by scenario and controller:"};
    for (std::string& line : tableLines(table, "  ")) lines.push_back(std::move(line));

    const Better way = betterWay(figure_);
    lines.push_back("controllers by scenarios passed, then " + figure_ +
                    (way == Better::Higher  ? " (higher is better):"
                     : way == Better::Lower ? " (lower is better):"
                                            : " (which ranks none):"));
    std::vector<std::vector<std::string>> ranks;
    for (const Rank& r : ranking_)
        ranks.push_back({std::to_string(r.place) + ". " + r.controller,
                         std::to_string(r.passed) + '/' + std::to_string(r.scenarios) + " passed",
                         figure_ + ' ' + figureText(r.figure)});
    for (std::string& line : tableLines(ranks, "  ")) lines.push_back(std::move(line));
    return lines;
}

}  // namespace tb::run
