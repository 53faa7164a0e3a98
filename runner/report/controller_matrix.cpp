/*
 * Lays the summaries of a batch out as a grid of scenarios by controllers and prints it with the
 * ranking below. The constructor does the work once: it numbers rows and columns in order of first
 * appearance, gathers the cells, then writes them into one flat vector. After that the object is
 * only read, and cell() and lines() find a cell by the same row-by-row arithmetic that the
 * constructor stored it with.
 */
#include "runner/report/controller_matrix.h"

#include <algorithm>
#include <utility>

#include "runner/report/text_table.h"
#include "runner/figures/figure_table.h"

namespace tb::run {

namespace {

// Where `key` stands in `keys`, added at the end when it is not there yet.
template <typename Key>
std::size_t indexOf(std::vector<Key>& keys, Key key) {
    const auto it = std::find(keys.begin(), keys.end(), key);
    if (it != keys.end()) return static_cast<std::size_t>(it - keys.begin());
    keys.push_back(std::move(key));
    return keys.size() - 1;
}

}  // namespace

ControllerMatrix::ControllerMatrix(const BatchResult& batch)
    : figure_(batch.rankBy), ranking_(rankControllers(batch, batch.rankBy)) {
    // A scenario is its file and its name: two files may give the same name. A controller is its
    // name and its command, as the ranking takes them.
    std::vector<std::pair<std::string, std::string>> scenarioKeys, controllerKeys;
    struct Placed {
        std::size_t scenario, controller;
        Cell cell;
    };
    // Cells wait here with their coordinates because the width of a row is known only after the
    // last summary; a column found later would shift the flat index of every row but the first.
    std::vector<Placed> placed;
    for (const RepeatSummary& s : batch.scenarios) {
        const ScenarioResult& r = s.representative();
        const std::size_t row = indexOf(scenarioKeys, std::pair{r.file, r.name});
        // indexOf() returns an index below the size for a known key and one equal to it for a new
        // key, so equality means that a label is due. Labels and keys thus grow in step: two files
        // that both name "steady" get two rows with the same label.
        if (row == scenarios_.size()) scenarios_.push_back(r.name);
        const std::size_t column = indexOf(controllerKeys, std::pair{r.controllerName, r.controller});
        if (column == controllers_.size()) controllers_.push_back(r.controllerName);
        Cell cell{true, s.verdict(), s.figure(figure_).median, {}};
        // The kind is taken from the first run that shares the cell's verdict and has one, so the
        // text does not pair a verdict with the reason of a run that ended differently.
        for (const ScenarioResult& run : s.runs())
            if (run.verdict == cell.verdict && cell.kind.empty()) cell.kind = run.failureKind;
        placed.push_back({row, column, std::move(cell)});
    }
    // Pairs that no summary covers keep the default cell, whose `ran` is false and which lines()
    // prints as "-".
    cells_.resize(scenarios_.size() * controllers_.size());
    // With 3 controllers, scenario 1 and controller 2 land at 1 * 3 + 2 = 5.
    for (const Placed& p : placed) cells_[p.scenario * controllers_.size() + p.controller] = p.cell;
}

std::string ControllerMatrix::Cell::verdictText() const {
    std::string text(verdictName(verdict));
    if (!kind.empty() && kind != text) text += ": " + kind;
    return text;
}

bool ControllerMatrix::Cell::ranToItsEnd() const {
    using Verdict = ScenarioResult::Verdict;
    return verdict == Verdict::Pass || verdict == Verdict::Regressed || verdict == Verdict::UnexpectedPass;
}

const ControllerMatrix::Cell& ControllerMatrix::cell(std::size_t scenario, std::size_t controller) const {
    // at() checks only the combined index, so `controller` must itself be below
    // controllers_.size(): with 3 controllers, (0, 3) is the same index as (1, 0).
    return cells_.at(scenario * controllers_.size() + controller);
}

std::vector<std::string> ControllerMatrix::lines() const {
    std::vector<std::vector<std::string>> table{{"scenario"}};
    table.front().insert(table.front().end(), controllers_.begin(), controllers_.end());
    for (std::size_t s = 0; s < scenarios_.size(); ++s) {
        std::vector<std::string> row{scenarios_[s]};
        for (std::size_t c = 0; c < controllers_.size(); ++c) {
            const Cell& here = cell(s, c);
            if (!here.ran)
                row.push_back("-");
            else if (here.ranToItsEnd())
                row.push_back(here.verdictText() + ' ' + figureValueText(figure_, here.figure));
            else
                row.push_back(here.verdictText());
        }
        table.push_back(std::move(row));
    }
    std::vector<std::string> lines{"verdicts and " + figure_ + ", by scenario and controller:"};
    for (std::string& line : textTableLines(table, "  ")) lines.push_back(std::move(line));

    const Better way = betterWay(figure_);
    lines.push_back("controllers by scenarios passed, then " + figure_ +
                    (way == Better::Higher  ? " (higher is better):"
                     : way == Better::Lower ? " (lower is better):"
                                            : " (which ranks none):"));
    std::vector<std::vector<std::string>> ranks;
    for (const ControllerStanding& r : ranking_)
        ranks.push_back({std::to_string(r.place) + ". " + r.name,
                         std::to_string(r.passes) + '/' + std::to_string(r.scenarios) + " passed",
                         figure_ + ' ' + figureValueText(figure_, r.figure)});
    for (std::string& line : textTableLines(ranks, "  ")) lines.push_back(std::move(line));
    return lines;
}

}  // namespace tb::run
