/*
 * Reduces a batch to the worst value of each health figure per controller and formats the result
 * for the console. healthFigures() fixes the order of the figures, controllerHealth() fills
 * `worst` in that order, and controllerHealthLines() reads it back by the same index, so both must
 * go on using the one list.
 */
#include "runner/report/controller_health.h"

#include <cmath>

#include "runner/figures/figure_table.h"
#include "runner/report/text_table.h"
#include "runner/scenario/variables.h"

namespace tb::run {

std::vector<std::string_view> healthFigures() {
    std::vector<std::string_view> names;
    for (int v = static_cast<int>(kFirstHealthFigure); v <= static_cast<int>(kLastFigure); ++v)
        names.push_back(varName(static_cast<Var>(v)));
    return names;
}

std::vector<ControllerHealth> controllerHealth(const BatchResult& batch) {
    const std::vector<std::string_view> figures = healthFigures();
    std::vector<ControllerHealth> health;
    for (const auto& [name, command] : batch.controllers()) {
        ControllerHealth h{name, command, std::vector<double>(figures.size(), std::nan(""))};
        for (const RepeatSummary& s : batch.scenarios) {
            // Name and command must both match, so that two controllers sharing a name but started
            // by different commands keep separate entries.
            if (s.representative().controllerName != name || s.representative().controller != command) continue;
            for (const ScenarioResult& run : s.runs())
                for (std::size_t i = 0; i < figures.size(); ++i) {
                    // Every health figure gets better lower: its worst is its highest.
                    const double v = run.figure(figures[i]);
                    // NaN stands for a figure that no run has known so far: the first known value
                    // replaces it, later ones only when higher, so 0.2, NaN, 0.1, 0.5 ends at 0.5.
                    // Without the test of h.worst[i] nothing would be stored, since comparing with
                    // NaN is false.
                    if (!std::isnan(v) && (std::isnan(h.worst[i]) || v > h.worst[i])) h.worst[i] = v;
                }
        }
        health.push_back(std::move(h));
    }
    return health;
}

std::vector<std::string> controllerHealthLines(const BatchResult& batch) {
    const std::vector<std::string_view> figures = healthFigures();
    std::vector<std::vector<std::string>> table;
    for (const ControllerHealth& h : controllerHealth(batch)) {
        std::vector<std::string> row{h.name};
        for (std::size_t i = 0; i < figures.size(); ++i)
            row.push_back(std::string(figures[i]) + ' ' + figureValueText(figures[i], h.worst[i]));
        table.push_back(std::move(row));
    }
    std::vector<std::string> lines{"health, the worst of each controller's runs:"};
    for (std::string& line : textTableLines(table, "  ")) lines.push_back(std::move(line));
    return lines;
}

}  // namespace tb::run
