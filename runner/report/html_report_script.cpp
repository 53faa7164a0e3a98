#include "runner/report/html_report_parts.h"
#include "runner/report/html_text.h"

namespace tb::run {

namespace {

// The rows fit a 1,280 px window whole: the reason wraps in the room the other columns leave, a
// long name breaks anywhere, and the totals and filters stand on one line above them. A class's
// matrix scrolls sideways with each cell on one line and the scenarios' names kept in view.
constexpr std::string_view kReportStyle = R"(
dl.facts.line{display:flex;flex-wrap:wrap;gap:.1rem .4rem;margin:.2rem 0;color:var(--quiet)}
dl.facts.line dt{font-weight:600}
dl.facts.line dt::after{content:":"}
dl.facts.line dd{margin:0 .8rem 0 0}
p.summary{margin:.6rem 0 .2rem;font-weight:600}
ul.totals a{text-decoration:none;color:inherit}
ul.totals li:has(a:hover){border-color:var(--link)}
.filters{display:flex;flex-wrap:wrap;align-items:center;gap:.3rem 1rem;margin:.4rem 0}
.filters[hidden]{display:none}
.filters input[type=search]{font:inherit;min-width:22rem;padding:.15rem .4rem;color:inherit;background:var(--page);
border:1px solid var(--line);border-radius:4px}
#shown{color:var(--quiet)}
#results{width:100%;table-layout:auto}
#results td:first-child,#results th:first-child{position:static;min-width:0;background:none}
#results th:first-child{background:var(--head)}
#results td{overflow-wrap:anywhere}
#results td.why{min-width:14rem;white-space:pre-line}
#results td.t{min-width:7rem}
#results td.name{min-width:13rem}
#results td a{text-decoration:none}
#results details summary{cursor:pointer;color:var(--link);white-space:nowrap}
dl.figures{display:grid;grid-template-columns:max-content max-content;gap:0 .8rem;margin:.3rem 0;font-size:.9em}
dl.figures dt{color:var(--quiet)}
dl.figures dd{margin:0;text-align:right}
#matrix td{white-space:nowrap}
#matrix td:first-child,#matrix th:first-child{position:sticky;left:0;z-index:1;min-width:12rem;white-space:normal;
background:var(--page)}
#matrix th:first-child{background:var(--head)}
#matrix a.cell{text-decoration:none;color:inherit}
#matrix .kind{font-size:.9em}
ul.runs-of{padding-left:1.2rem}
section.controller{margin-top:2.5rem}
@media (max-width:640px){#results{width:auto}.filters input[type=search]{min-width:0;width:100%}}
@media print{.filters{display:none}}
)";

// Filters the rows by the verdicts ticked and the text typed; a total's link shows its verdict
// alone (also when the page is opened at "#verdict=fail") and "all" every row. Without script
// the controls stay hidden, every row shows and each total leads to its verdict's first row.
constexpr std::string_view kFilterScript = R"(
(function () {
  var table = document.getElementById("results"), bar = document.getElementById("filters");
  if (!table || !bar) return;
  var rows = Array.prototype.slice.call(table.tBodies[0].rows);
  var text = document.getElementById("filter"), shown = document.getElementById("shown");
  var boxes = Array.prototype.slice.call(bar.querySelectorAll("input[type=checkbox]"));
  var words = rows.map(function (row) {
    return Array.prototype.map.call(row.querySelectorAll("td.t"), function (c) { return c.textContent; })
      .join(" ").toLowerCase();
  });
  function apply() {
    var wanted = text.value.trim().toLowerCase(), ticked = {}, count = 0;
    boxes.forEach(function (b) { ticked[b.value] = b.checked; });
    rows.forEach(function (row, i) {
      row.hidden = !(ticked[row.getAttribute("data-verdict")] && words[i].indexOf(wanted) >= 0);
      if (!row.hidden) ++count;
    });
    shown.textContent = count === rows.length ? "" : count + " of " + rows.length + " shown";
  }
  function only(verdict) {
    boxes.forEach(function (b) { b.checked = !verdict || b.value === verdict; });
    text.value = "";
    apply();
  }
  function fromAddress() {
    var m = /^#verdict=([a-z-]+)$/.exec(location.hash);
    if (m) only(m[1]);
  }
  document.querySelectorAll("a.total").forEach(function (a) {
    a.addEventListener("click", function (e) {
      e.preventDefault();
      history.replaceState(null, "", a.getAttribute("href"));
      only(a.getAttribute("data-verdict"));
    });
  });
  text.addEventListener("input", apply);
  boxes.forEach(function (b) { b.addEventListener("change", apply); });
  window.addEventListener("hashchange", fromAddress);
  bar.hidden = false;
  fromAddress();
})();
)";

}  // namespace

std::string_view reportStyle() { return kReportStyle; }

std::string_view reportScript() {
    static const std::string script = std::string(sortingScript()) + std::string(kFilterScript);
    return script;
}

}  // namespace tb::run
