#pragma once
// A Markdown summary of one invocation for a CI job's page (GitHub's job summary, a GitLab
// artifact): the totals, each run that did not pass with its reason and a link to its folder,
// and with several controllers their ranking. Names and messages from scenarios and controllers
// are escaped, so that none can break a table, format the page or hide what follows it.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "runner/report/batch_result.h"
#include "runner/report/junit_writer.h"

namespace tb::run {

// The summary as text. Links to the runs' folders are relative to `linksFrom`, the directory
// the summary is read in.
QByteArray markdownSummary(const BatchResult& batch, const QString& linksFrom,
                           const std::vector<NotStarted>& notStarted = {});

// Writes the whole file, its links relative to the file's own directory, or on failure leaves
// any previous one as it was.
bool writeMarkdownSummary(const QString& path, const BatchResult& batch, const std::vector<NotStarted>& notStarted,
                          QString* error = nullptr);

// Whether a file that begins with `start` is a summary that writeMarkdownSummary() wrote: only
// such a file is replaced by a new one.
bool isMarkdownSummary(const QByteArray& start);

// s as literal text in Markdown: control and reordering characters as escaped() shows them, and
// every character that Markdown or a table reads as markup behind a backslash.
std::string markdownText(std::string_view s);

}  // namespace tb::run
