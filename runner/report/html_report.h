#pragma once
// report.html: one page over a whole invocation, its first screen what a reader came for. On
// top the totals, each a link to the runs with that verdict, and a row for each run (those that
// did not pass first) with why it did not pass and its key figures, filtered by verdict and text
// with script and all shown without; with several controllers, a matrix of verdicts and their
// ranking; then a section for each run (by controller when there are several) with its
// description, failure, faults, changes from a baseline, figures, pictures and files. The
// page holds its pictures, or for a batch of many runs links them beside it.

#include <QString>
#include <cstddef>
#include <string>

#include "runner/report/batch_result.h"

namespace tb::run {

// The widest the page's copies of the pictures are, in pixels; the links give the full files.
inline constexpr int kPagePlotWidth = 960;
inline constexpr int kPageScreenshotWidth = 640;

// Above this many runs (scenarios with controllers) the page links its pictures, the runs'
// files beside it, instead of holding them: a page of hundreds of runs stays a few MB and
// renders at once. Up to it the page holds small copies and needs nothing beside it.
inline constexpr std::size_t kRunsWithPicturesHeld = 50;

class HtmlReport {
public:
    // The links to the runs' files are relative to `pageDir`, the folder the page is kept in.
    HtmlReport(const BatchResult& batch, QString pageDir);

    // The whole page; the pictures are read from the runs' folders.
    std::string page() const;

private:
    std::string header() const;

    const BatchResult& batch_;
    QString pageDir_;
};

// Writes the page whole or, on failure, leaves any earlier one as it was. Every invocation and
// every merge of several invocations' results writes its page through here.
bool writeHtmlReport(const QString& path, const BatchResult& batch, QString* error = nullptr);

}  // namespace tb::run
