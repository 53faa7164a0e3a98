#pragma once
// What every page the runner writes is made of: text escaped for HTML, pictures and links that
// work where the page is kept, a verdict in colour and in words, and the page's frame with its
// own style sheet. A page needs nothing from any other host and reads fully without script.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

#include "runner/report/scenario_result.h"

namespace tb::run {

// `text` as HTML shows it, in an element or an attribute: & < > " ' escaped, bytes that start no
// UTF-8 character and control characters other than tab and line feed made U+FFFD.
std::string htmlEscaped(std::string_view text);

// A name from a scenario or a controller as element content: escaped, and isolated in <bdi>, so
// that whatever direction it takes, or a bidi override it holds, ends with it and never moves
// the verdict or the text after it.
std::string htmlIsolated(std::string_view text);

// The picture's bytes as a data: URI, so that the page holds it.
std::string dataUri(std::string_view mimeType, const QByteArray& bytes);

// A relative link from a page in `pageDir` to `file`, its segments percent-encoded, ready for an
// href attribute.
std::string relativeHref(const QString& pageDir, const QString& file);

// The verdict in words ("expected failure"), in an element coloured by it.
std::string verdictBadge(ScenarioResult::Verdict v);
// The verdict's words: verdictName() with blanks, "unexpected pass".
std::string verdictWords(ScenarioResult::Verdict v);

// The same value for sorting: every digit, and empty when it is not known.
std::string sortValue(double value);

// The page's beginning up to its <body>, with the runner's style sheet (and `extraStyle` after
// it) and `title`, and its end with `script` (may be empty) inside the page. A page whose
// pictures are files beside it (`picturesBeside`) may load them from its own folder.
std::string pageStart(std::string_view title, std::string_view extraStyle = {}, bool picturesBeside = false);
std::string pageEnd(std::string_view script);

// The script that sorts each table of class "sortable" by a click on a column's header: by each
// cell's data-v (numbers, with the empty ones last) or its text.
std::string_view sortingScript();

// Whether a file that begins with `start` (its first few KiB) is a page that the runner wrote:
// only such a file is replaced by a new page.
bool isRunnerPage(const QByteArray& start);

}  // namespace tb::run
