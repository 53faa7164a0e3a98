#pragma once
// The parts report.html is made of, each from the batch and where the page is kept: the
// summary of totals, a row for each run, the matrix and ranking of several controllers, each
// controller's section and each run's section, and the script that filters the rows.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runner/report/batch_result.h"
#include "runner/report/controller_matrix.h"
#include "runner/report/html_report.h"

namespace tb::run {

struct PageContext {
    const BatchResult& batch;
    QString pageDir;  // the folder the page is kept in: its links are relative to it
    bool severalControllers;
    bool picturesHeld;
};

// Where a run (an index into batch.scenarios) or a controller (an index into
// batch.controllers()) has its section, and the anchor of the rows with a verdict.
std::string runAnchor(std::size_t run);
std::string controllerAnchor(std::size_t controller);
std::string verdictAnchor(ScenarioResult::Verdict v);

// The controller's index in batch.controllers().
std::size_t controllerIndex(const BatchResult& batch, const std::string& name, const std::string& command);
// "alice" or the command line of an unnamed controller.
std::string controllerLabel(const ScenarioResult& r);

// A number in a table: right-aligned, sorted by its every digit.
std::string numberCell(double value, int decimals);
// "12.3 s"
std::string secondsText(double seconds);
// A command line or a file's path, as text in <code>.
std::string codeText(const std::string& text);

// The runs as the page lists them first: those that did not pass before those that did, each
// verdict together (the order of verdictRank()), in the batch's order within a verdict.
std::vector<std::size_t> runsInPageOrder(const BatchResult& batch);
int verdictRank(ScenarioResult::Verdict v);

// The totals, each count a link to the rows with its verdict, and the filter's controls.
std::string summaryPart(const PageContext& page);
// A row for each run: verdict, scenario, controller, why it did not pass and the key figures,
// every other figure on demand.
std::string runRowsPart(const PageContext& page);
// With several controllers: the scenarios by controller, each cell a link to its run, and the
// ranking, each controller a link to its section.
std::string matrixPart(const PageContext& page, const ControllerMatrix& matrix);
std::string rankingPart(const PageContext& page, const ControllerMatrix& matrix);
// The runs' sections: in the scenarios' order, or with several controllers each controller's
// section with its runs in it, in the controllers' order.
std::string sectionsPart(const PageContext& page);

// The script that filters the rows by verdict and text, and sorts them by a header's click.
std::string_view reportScript();
// What the report's page adds to the common style sheet.
std::string_view reportStyle();

}  // namespace tb::run
