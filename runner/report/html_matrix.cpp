/*
 * Renders the two tables that compare controllers: a grid of scenarios by controller and a
 * ranking. The verdicts, figures and standings come from the ControllerMatrix, while the links
 * come from the batch, so the grid has to join the two by position: runsByCell() numbers rows and
 * columns anew and matrixPart() looks each cell's run up under that pair. Controller links take
 * their number from controllerIndex(), as the controllers' sections do for their ids.
 */
#include <algorithm>
#include <map>
#include <utility>

#include "runner/figures/figure_table.h"
#include "runner/report/html_report_parts.h"
#include "runner/report/html_text.h"

namespace tb::run {

namespace {



// Which run each cell of the matrix holds, as the matrix places them: a scenario by its file
// and name, a controller by its name and command, each in the order of its first run.
std::map<std::pair<std::size_t, std::size_t>, std::size_t> runsByCell(const BatchResult& batch) {
    std::vector<std::pair<std::string, std::string>> scenarioKeys;
    const auto controllers = batch.controllers();
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> cells;
    for (std::size_t i = 0; i < batch.scenarios.size(); ++i) {
        const ScenarioResult& r = batch.scenarios[i].representative();
        // File and name together make the key, so scenarios of one name in two files get a row
        // each.
        const std::pair key{r.file, r.name};
        auto it = std::find(scenarioKeys.begin(), scenarioKeys.end(), key);
        if (it == scenarioKeys.end()) it = scenarioKeys.insert(scenarioKeys.end(), key);
        const auto row = static_cast<std::size_t>(it - scenarioKeys.begin());
        // emplace() leaves an entry that is already there, so if a scenario and controller occur
        // twice the cell leads to the earlier run.
        cells.emplace(std::pair{row, controllerIndex(batch, r.controllerName, r.controller)}, i);
    }
    return cells;
}

std::string cellText(const ControllerMatrix::Cell& cell, int decimals) {
    std::string text = verdictBadge(cell.verdict);
    // The badge already tells the verdict, so the kind follows only where the cell's own text says
    // something other than the verdict's name.
    if (cell.verdictText() != verdictName(cell.verdict)) text += " <span class=\"kind\">" + htmlEscaped(cell.kind) + "</span>";
    if (cell.ranToItsEnd()) text += " " + figureText(cell.figure, decimals);
    return text;
}

// The controller's name, a link to its section.
std::string controllerLink(const BatchResult& batch, const std::string& name, const std::string& command) {
    const std::string label = name.empty() ? codeText(command) : htmlIsolated(name);
    return "<a href=\"#" + controllerAnchor(controllerIndex(batch, name, command)) + "\">" + label + "</a>";
}

}  // namespace

std::string matrixPart(const PageContext& page, const ControllerMatrix& m) {
    const int decimals = figureDecimals(m.figure());
    const auto controllers = page.batch.controllers();
    std::string t = "<h2 id=\"by-controller\">Scenarios by controller</h2>\n<p>Each cell: the verdict, why a run failed, and for a run that ran to "
                    "its end " + htmlEscaped(m.figure()) + ".</p>\n<div class=\"wide\"><table id=\"matrix\"><thead><tr><th>scenario</th>";
    // The header cells come from the batch and the body cells from m.controllers(), so both lists
    // must have the same order and length or verdicts stand under the wrong controller.
    for (const auto& [name, command] : controllers) t += "<th>" + controllerLink(page.batch, name, command) + "</th>";
    t += "</tr></thead>\n<tbody>\n";
    const auto runs = runsByCell(page.batch);
    for (std::size_t s = 0; s < m.scenarios().size(); ++s) {
        t += "<tr><td>" + htmlIsolated(m.scenarios()[s]) + "</td>";
        for (std::size_t c = 0; c < m.controllers().size(); ++c) {
            const ControllerMatrix::Cell& cell = m.cell(s, c);
            const auto run = runs.find({s, c});
            t += "<td>";
            // A pairing without a run still gets its empty td, which keeps the cells after it
            // under their own headers.
            if (cell.ran && run != runs.end())
                t += "<a class=\"cell\" href=\"#" + runAnchor(run->second) + "\">" + cellText(cell, decimals) + "</a>";
            t += "</td>";
        }
        t += "</tr>\n";
    }
    return t + "</tbody></table></div>\n";
}

std::string rankingPart(const PageContext& page, const ControllerMatrix& m) {
    const int decimals = figureDecimals(m.figure());
    std::string t = "<h2>Ranking</h2>\n<p>By scenarios passed, then by the mean " + htmlEscaped(m.figure()) +
                    " over the scenarios each controller passed.</p>\n<div class=\"wide\"><table id=\"ranking\"><thead><tr>"
                    "<th>place</th><th>controller</th><th>passed</th><th>" + htmlEscaped(m.figure()) +
                    "</th></tr></thead>\n<tbody>\n";
    for (const ControllerStanding& c : m.ranking()) {
        // For an unnamed controller the link's label is the command itself, so the command is
        // added after the link for named ones only.
        t += "<tr><td class=\"n\">" + std::to_string(c.place) + "</td><td>" + controllerLink(page.batch, c.name, c.command) +
             (c.name.empty() ? std::string() : " " + codeText(c.command)) + "</td><td class=\"n\">" + std::to_string(c.passes) +
             "/" + std::to_string(c.scenarios) + "</td><td class=\"n\">" + figureText(c.figure, decimals) + "</td></tr>\n";
    }
    return t + "</tbody></table></div>\n";
}

}  // namespace tb::run
