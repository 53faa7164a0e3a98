// Several batches side by side: which scenarios line up, the medians, the change from the first
// to the last and what counts as worse, and the table the console shows.

#include <QtTest>
#include <cmath>

#include "runner/compare/comparison.h"
#include "runner/compare/comparison_text.h"
#include "support/batch_of.h"

using namespace tb::run;
using tb::test::batchOf;
using Verdict = ScenarioResult::Verdict;

namespace {

ScenarioResult run(const std::string& name, double onSun, double commands, Verdict verdict = Verdict::Pass) {
    ScenarioResult r;
    r.name = name;
    r.verdict = verdict;
    r.figures = {{"on-sun", onSun}, {"commands", commands}};
    return r;
}

}  // namespace

class ComparisonTest : public QObject {
    Q_OBJECT
private slots:
    void table() {
        ScenarioResult alice = run("steady", 0.9, 100);
        alice.controllerName = "alice";
        ScenarioResult lateAlice = run("steady", 0.85, 120);
        lateAlice.controllerName = "alice";
        lateAlice.tolerances = {{"on-sun", {0.1, false}}};  // the last one's own tolerance holds
        const std::vector<BatchResult> batches{
            batchOf({{run("steady", 0.9, 100)}, {alice}, {run("gone", 1, 1)}, {run("breaks", 0.5, 10)}}),
            batchOf({{run("steady", 0.9, 100), run("steady", 0.7, 90), run("steady", 0.6, 80)},
                     {lateAlice},
                     {run("breaks", std::nan(""), 10, Verdict::Fail)},
                     {run("fresh", 1, 5)}}),
        };
        const Comparison c = compareBatches(batches);
        const std::vector<std::string> labels{"v1", "v2"};
        QCOMPARE(QString::fromStdString(comparisonText(c, labels)),
                 QString("scenario / figure  v1    v2    change\n"
                         "scenarios passed   4/4   3/4\n"
                         "steady             PASS  PASS\n"
                         "  on-sun           0.9   0.7   -0.2  REGRESSED (allowed -0.02)\n"
                         "  commands         100   90    -10\n"
                         "steady (alice)     PASS  PASS\n"
                         "  on-sun           0.9   0.85  -0.05\n"
                         "  commands         100   120   +20\n"
                         "gone               PASS  -     missing\n"
                         "  on-sun           1     -\n"
                         "  commands         1     -\n"
                         "breaks             PASS  FAIL  now failing\n"
                         "  on-sun           0.5   n/a\n"
                         "  commands         10    10\n"
                         "fresh              -     PASS  new\n"
                         "  on-sun           -     1\n"
                         "  commands         -     5\n"));
        QVERIFY(c.regressed());
        QCOMPARE(QString::fromStdString(comparisonSummary(c, labels)),
                 QString("v2 against v1: 5 scenarios, 2 regressed (steady, breaks), 1 new, 1 missing"));
    }

    // Only the last against the first counts; a middle one may be worse.
    void lastAgainstFirst() {
        const Comparison c = compareBatches(
            {batchOf({{run("s", 0.9, 1)}}), batchOf({{run("s", 0.1, 1, Verdict::Fail)}}), batchOf({{run("s", 0.95, 1)}})});
        QVERIFY(!c.regressed());
        QCOMPARE(c.scenarios.size(), std::size_t(1));
        QCOMPARE(c.scenarios[0].median(1, "on-sun"), 0.1);
        QCOMPARE(QString::fromStdString(differenceText("on-sun", 0.9, 0.95)), QString("+0.05"));
        QCOMPARE(QString::fromStdString(differenceText("on-sun", 1, 1)), QString());
        QCOMPARE(QString::fromStdString(differenceText("on-sun", std::nan(""), 1)), QString());
    }
};

QTEST_APPLESS_MAIN(ComparisonTest)
#include "test_comparison.moc"
