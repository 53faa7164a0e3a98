// The comparison's page as text: names from scenario files stay text, every scenario has its
// row and its section, a regression is marked in words, and the page is one of the runner's
// own, so that a later compare --html replaces it.

#include <QRegularExpression>
#include <QtTest>
#include <cmath>

#include "runner/compare/comparison_html.h"
#include "runner/report/html_text.h"
#include "support/batch_of.h"

using namespace tb::run;
using tb::test::batchOfSingleRuns;
using Verdict = ScenarioResult::Verdict;

namespace {

ScenarioResult run(const std::string& name, double onSun, Verdict verdict = Verdict::Pass) {
    ScenarioResult r;
    r.name = name;
    r.controller = "./mine.sh {dir}";
    r.verdict = verdict;
    r.figures = {{"on-sun", onSun}, {"commands", 10}};
    return r;
}

}  // namespace

class ComparisonHtmlTest : public QObject {
    Q_OBJECT
private slots:
    void page() {
        const char* hostile = "<script>alert(1)</script>";
        const std::vector<BatchResult> batches{batchOfSingleRuns({run("steady", 0.9), run(hostile, 1)}),
                                               batchOfSingleRuns({run("steady", 0.5), run(hostile, 1, Verdict::Fail), run("fresh", 1)})};
        const std::vector<std::string> labels{"runs-v1", "<b>v2</b>"};
        const QString page = QString::fromStdString(comparisonPage(compareBatches(batches), batches, labels));

        QVERIFY(isRunnerPage(page.toUtf8()));
        QVERIFY(!page.contains(hostile));
        QVERIFY(!page.contains("<b>v2</b>"));
        QVERIFY(page.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
        QVERIFY(page.contains("&lt;b&gt;v2&lt;/b&gt; against runs-v1: 3 scenarios: 0 improved, 1 regressed (steady), 0 fixed, 1 broken"));
        // A row in the overview and a section for each scenario.
        QCOMPARE(page.count(QRegularExpression("<h3 id=\"s\\d\">")), 3);
        QCOMPARE(page.count("<a href=\"#s"), 3);
        // The figure that got worse, in words, with its tolerance.
        QVERIFY2(page.contains(QRegularExpression("<tr class=\"regressed\"><td>on-sun</td><td class=\"n\" data-v=\"0.9\">0.9</td>"
                                                  "<td class=\"n\" data-v=\"0.5\">0.5</td><td class=\"n\">-0.4 <span class=\"verdict "
                                                  "v-regressed\">regressed</span> \\(allowed -0.02\\)</td></tr>")),
                 qPrintable(page));
        QVERIFY(page.contains("<span class=\"verdict v-regressed\">broken</span>"));
        QVERIFY(page.contains("<td>new</td>"));
    }
};

QTEST_APPLESS_MAIN(ComparisonHtmlTest)
#include "test_comparison_html.moc"
