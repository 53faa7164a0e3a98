#pragma once
// report.html: one page over a whole invocation. On top the totals, when and how it ran, and
// the controllers; a table with a row per scenario (and controller) that sorts by any column;
// with several controllers, a matrix of verdicts and their ranking; then a section per scenario
// with its description, failure, faults, changes from a baseline, its plot and final screenshot,
// and links to its files. One file that holds its pictures and needs nothing else.

#include <QString>
#include <string>
#include <vector>

#include "runner/report/batch_result.h"
#include "runner/report/controller_matrix.h"

namespace tb::run {

// The widest the page's copies of the pictures are, in pixels; the links give the full files.
inline constexpr int kPagePlotWidth = 960;
inline constexpr int kPageScreenshotWidth = 640;

class HtmlReport {
public:
    // The links to the runs' files are relative to `pageDir`, the folder the page is kept in.
    HtmlReport(const BatchResult& batch, QString pageDir);

    // The whole page; the pictures are read from the runs' folders.
    std::string page() const;

private:
    std::string header() const;
    std::string scenarioTable() const;
    std::string controllerMatrix(const ControllerMatrix& matrix) const;
    std::string ranking(const ControllerMatrix& matrix) const;
    // The pictures of every scenario, made side by side: reading and shrinking them is most of the
    // page's work.
    std::vector<std::string> allPictures() const;
    std::string scenarioSection(std::size_t index, const std::string& pictures) const;
    std::string runFiles(const ScenarioResult& run) const;
    std::string pictures(const ScenarioResult& run) const;
    // "alice" or the command line of an unnamed controller.
    std::string controllerLabel(const ScenarioResult& r) const;

    const BatchResult& batch_;
    QString pageDir_;
    bool severalControllers_;
};

// Writes the page whole or, on failure, leaves any earlier one as it was.
bool writeHtmlReport(const QString& path, const BatchResult& batch, QString* error = nullptr);

}  // namespace tb::run
