/*
 * Turns text, picture bytes, file paths and verdicts into pieces of HTML, and supplies the head
 * and tail that a page's body is put between. The functions keep no state: each returns a new
 * string, or a view of a constant, and the caller joins them, pageStart() first and pageEnd()
 * last. Text for a page passes through htmlEscaped() once, either directly or inside
 * htmlIsolated(), relativeHref() and pageStart(); style, script and MIME type go in as given. The
 * generator mark that pageStart() writes is what isRunnerPage() later looks for.
 */
#include "runner/report/html_text.h"

#include <QDir>
#include <QUrl>
#include <cmath>

#include "runner/text/text.h"

namespace tb::run {

namespace {

// What marks a page as the runner's own, in its first lines.
constexpr std::string_view kGeneratorMeta = R"(<meta name="generator" content="tracker-bench-run">)";

// The page's own style: one column that fits a phone, tables that scroll sideways when they do not
// fit, verdicts that read in black and white too (a word in a frame, the colour only helps), and
// a printout without links' colours, sorting marks or pictures cut in two. The results keep their
// scenario's name in view while they scroll sideways.
constexpr std::string_view kStyle = R"(
:root{color-scheme:light dark;--text:#1f2328;--page:#fff;--line:#d0d7de;--head:#f6f8fa;--link:#0550ae;--quiet:#59636e;
--pass-bg:#dafbe1;--pass:#116329;--fail-bg:#ffebe9;--fail:#a40e26;--xfail-bg:#eef1f4;--xfail:#424a53;
--upass-bg:#fff1e5;--upass:#953800;--error-bg:#fbefff;--error:#6e2b8f}
@media (prefers-color-scheme:dark){:root{--text:#e6edf3;--page:#0d1117;--line:#3d444d;--head:#151b23;--link:#4493f8;
--quiet:#9198a1;--pass-bg:#12361f;--pass:#56d364;--fail-bg:#4a1419;--fail:#ff8182;--xfail-bg:#262c36;--xfail:#b7bdc8;
--upass-bg:#3d2410;--upass:#f0883e;--error-bg:#2f1a45;--error:#d2a8ff}}
body{font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"Liberation Sans",sans-serif;color:var(--text);background:var(--page);
max-width:1280px;margin:0 auto;padding:1rem;box-sizing:border-box}
h1{font-size:1.5rem;margin:.2rem 0 .8rem}
h2{font-size:1.25rem;margin:2rem 0 .6rem;padding-bottom:.2rem;border-bottom:1px solid var(--line)}
h3{font-size:1.1rem;margin:1.8rem 0 .4rem}
a{color:var(--link)}
code{font-family:ui-monospace,"Liberation Mono",monospace;font-size:.9em;overflow-wrap:anywhere;unicode-bidi:isolate}
bdi{unicode-bidi:isolate}
ul.totals{display:flex;flex-wrap:wrap;gap:.5rem;list-style:none;padding:0;margin:.5rem 0}
ul.totals li{border:1px solid var(--line);border-radius:6px;padding:.25rem .6rem}
dl.facts{display:grid;grid-template-columns:max-content minmax(0,1fr);gap:.15rem 1rem;margin:.5rem 0}
dl.facts dt{font-weight:600}
dl.facts dd{margin:0;overflow-wrap:anywhere}
.wide{overflow-x:auto;max-width:100%}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;margin:.4rem 0}
th,td{border:1px solid var(--line);padding:.25rem .5rem;text-align:left;vertical-align:top}
th{background:var(--head);white-space:nowrap}
td.n{text-align:right;white-space:nowrap}
td.why{min-width:16rem;overflow-wrap:anywhere}
table.sortable th{cursor:pointer;user-select:none}
#results{font-size:.92em}
#results td:first-child,#results th:first-child{position:sticky;left:0;min-width:11rem;background:var(--page);z-index:1}
#results th:first-child{background:var(--head)}
th[aria-sort=ascending]::after{content:" \25B2"}
th[aria-sort=descending]::after{content:" \25BC"}
.verdict{display:inline-block;padding:0 .4rem;border:1px solid;border-radius:4px;font-weight:700;white-space:nowrap}
.v-pass{background:var(--pass-bg);color:var(--pass)}
.v-fail,.v-regressed,.v-timeout{background:var(--fail-bg);color:var(--fail)}
.v-expected-failure{background:var(--xfail-bg);color:var(--xfail)}
.v-unexpected-pass{background:var(--upass-bg);color:var(--upass)}
.v-error{background:var(--error-bg);color:var(--error)}
tr.regressed td{background:var(--fail-bg)}
.runs{white-space:nowrap;font-size:.9em}
.description{white-space:pre-wrap;max-width:50rem}
.pictures{display:flex;flex-wrap:wrap;gap:1rem;align-items:flex-start}
figure{margin:0;max-width:100%}
figcaption{font-size:.9em;color:var(--quiet)}
img{max-width:100%;height:auto;border:1px solid var(--line)}
@media (max-width:640px){body{padding:.5rem;font-size:14px}dl.facts{grid-template-columns:minmax(0,1fr)}dl.facts dd{margin-bottom:.3rem}}
@media print{body{max-width:none;padding:0;font-size:10pt}.wide{overflow:visible}a{color:inherit;text-decoration:none}
th[aria-sort]::after{content:""}figure,tr{break-inside:avoid}h2,h3{break-after:avoid}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
)";

// The header's aria-sort attribute is the sort's whole state: a first click finds none and sorts
// ascending, a second finds "ascending" and turns it round, and clearing the others leaves one
// sorted column. Cells are found by the header's index, so a cell that spans columns would shift
// the keys. In a numeric column the keys "", "5", "12" give 5, 12, "" ascending and 12, 5, ""
// descending. appendChild() moves a row that is already in the table, so nothing is duplicated.
constexpr std::string_view kSortingScript = R"(
document.querySelectorAll("table.sortable").forEach(function (table) {
  var heads = table.tHead.rows[0].cells, body = table.tBodies[0];
  Array.prototype.forEach.call(heads, function (th, column) {
    function sort() {
      var up = th.getAttribute("aria-sort") !== "ascending", numeric = th.hasAttribute("data-numeric");
      Array.prototype.forEach.call(heads, function (other) { other.removeAttribute("aria-sort"); });
      th.setAttribute("aria-sort", up ? "ascending" : "descending");
      function key(row) {
        var cell = row.cells[column];
        return cell.hasAttribute("data-v") ? cell.getAttribute("data-v") : cell.textContent.trim();
      }
      var rows = Array.prototype.slice.call(body.rows);
      rows.sort(function (a, b) {
        var x = key(a), y = key(b);
        if (!numeric) return up ? x.localeCompare(y) : y.localeCompare(x);
        if (x === "" || y === "") return (x === "") - (y === "");  // unknown last either way
        return up ? x - y : y - x;
      });
      rows.forEach(function (row) { body.appendChild(row); });
    }
    th.tabIndex = 0;
    th.addEventListener("click", sort);
    th.addEventListener("keydown", function (e) {
      if (e.key === "Enter" || e.key === " ") { e.preventDefault(); sort(); }
    });
  });
});
)";

}  // namespace

// One pass over the UTF-16 units, so the ampersand of an entity just written is not escaped again.
// Calling this on its own result would do that, and the reader would see the entity's letters.
std::string htmlEscaped(std::string_view text) {
    // Through QString, so that what is not UTF-8 becomes U+FFFD and the page stays valid UTF-8.
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString out;
    // An eighth more than the input leaves room for a few entities, 90 units for a text of 80;
    // with more of them the string grows by itself.
    out.reserve(s.size() + s.size() / 8);
    for (const QChar c : s) {
        switch (c.unicode()) {
            case '&': out += QLatin1String("&amp;"); break;
            case '<': out += QLatin1String("&lt;"); break;
            case '>': out += QLatin1String("&gt;"); break;
            case '"': out += QLatin1String("&quot;"); break;
            case '\'': out += QLatin1String("&#39;"); break;
            case '\t':
            case '\n': out += c; break;
            default:
                // Carriage return and NUL end here too and are replaced. The halves of a surrogate
                // pair are each copied unchanged, so a character outside the BMP comes through
                // whole.
                out += c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return out.toStdString();
}

// The tags go on after the escaping, which would otherwise turn them into visible text. For the
// same reason the result must not be escaped again.
std::string htmlIsolated(std::string_view text) { return "<bdi>" + htmlEscaped(text) + "</bdi>"; }

// Base64 makes four characters of every three bytes, so a picture of 300 bytes adds 400 characters
// to the page. Its alphabet has no quotes or ampersands, so that part can stand in an attribute as
// it is.
std::string dataUri(std::string_view mimeType, const QByteArray& bytes) {
    return "data:" + std::string(mimeType) + ";base64," + bytes.toBase64().toStdString();
}

std::string relativeHref(const QString& pageDir, const QString& file) {
    // Split first, because percent-encoding the whole path would encode its slashes as well. From
    // /r/out to /r/out/a b/p#1.png the segments are "a b" and "p#1.png", and the link is
    // a%20b/p%231.png; unencoded, the # would start a fragment.
    const QStringList segments = QDir(pageDir).relativeFilePath(file).split('/');
    QByteArray href;
    for (const QString& segment : segments) {
        if (!href.isEmpty()) href += '/';
        href += QUrl::toPercentEncoding(segment);
    }
    return htmlEscaped(href.toStdString());
}

std::string verdictWords(ScenarioResult::Verdict v) {
    std::string words(verdictName(v));
    for (char& c : words)
        if (c == '-') c = ' ';
    return words;
}

// The hyphenated name makes the class, such as v-unexpected-pass, and has to match a rule in
// kStyle for its colour; without one the frame of .verdict remains. A blank in the name would
// split the class in two.
std::string verdictBadge(ScenarioResult::Verdict v) {
    return "<span class=\"verdict v-" + std::string(verdictName(v)) + "\">" + verdictWords(v) + "</span>";
}

// NaN and the infinities become empty, which the sorting script puts last in both directions. As
// keys they could make its subtraction yield NaN, which gives no order.
std::string sortValue(double value) { return std::isfinite(value) ? numberText(value) : std::string(); }

std::string pageStart(std::string_view title, std::string_view extraStyle, bool picturesBeside) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Placed ahead of the title and the long style sheet, so that the first few KiB of the file
    // are enough for isRunnerPage() to find it.
    page += kGeneratorMeta;
    page += "\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // Nothing from elsewhere, even if a name or a message were to carry markup past the escaping.
    // A page that links its pictures takes them from its own folder (or its own server) alone.
    page += std::string("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:") +
            (picturesBeside ? " 'self' file:" : "") + "; "
            "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n";
    // The extra style follows the common one, so at equal specificity its rules win. It is not
    // escaped and must not hold a closing style tag.
    page += "<title>" + htmlEscaped(title) + "</title>\n<style>" + std::string(kStyle) + std::string(extraStyle) + "</style>\n</head>\n<body>\n";
    return page;
}

// The script stands at the end of the body, so the tables it looks up are already parsed when it
// runs. It goes in unescaped and must not contain a closing script tag.
std::string pageEnd(std::string_view script) {
    std::string end;
    if (!script.empty()) end += "<script>" + std::string(script) + "</script>\n";
    return end + "</body>\n</html>\n";
}

std::string_view sortingScript() { return kSortingScript; }

// Both marks are needed, as pages from other tools can begin with the same doctype. A start cut
// off before the generator mark gives false. Changing either text in pageStart() would make pages
// already on disk unrecognised.
bool isRunnerPage(const QByteArray& start) {
    return start.startsWith("<!DOCTYPE html>") && start.contains(QByteArray(kGeneratorMeta.data(), kGeneratorMeta.size()));
}

}  // namespace tb::run
