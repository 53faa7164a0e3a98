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

// Builds one run with the two figures these tests need. A change in on-sun is judged against a
// tolerance, while commands is shown with its difference but not marked as a regression. The
// controller name stays empty unless a test sets it.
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
        // Shares its name with the plain steady scenario, so the two keep separate rows only if
        // the controller's name counts in the matching.
        ScenarioResult alice = run("steady", 0.9, 100);
        alice.controllerName = "alice";
        ScenarioResult lateAlice = run("steady", 0.85, 120);
        lateAlice.controllerName = "alice";
        // The drop from 0.9 to 0.85 is 0.05: beyond the default 0.02, within this 0.1, so the row
        // carries no mark.
        lateAlice.tolerances = {{"on-sun", {0.1, false}}};  // the last one's own tolerance holds
        // The second batch's three steady runs have medians of 0.7 for on-sun and 90 for commands,
        // which the table shows. The scenario gone is only in the first batch and fresh only in
        // the second; the rows follow the first batch's order, then add what is new.
        const std::vector<BatchResult> batches{
            batchOf({{run("steady", 0.9, 100)}, {alice}, {run("gone", 1, 1)}, {run("breaks", 0.5, 10)}}),
            batchOf({{run("steady", 0.9, 100), run("steady", 0.7, 90), run("steady", 0.6, 80)},
                     {lateAlice},
                     {run("breaks", std::nan(""), 10, Verdict::Fail)},
                     {run("fresh", 1, 5)}}),
        };
        const Comparison c = compareBatches(batches);
        const std::vector<std::string> labels{"v1", "v2"};
        // A dash stands for a scenario the batch did not run, n/a for a figure that is not a
        // number in a run that took place.
        QCOMPARE(QString::fromStdString(comparisonText(c, labels, CompareShown::All)),
                 QString("scenario / figure  v1    v2    change\n"
                         "scenarios passed   4/4   3/4\n"
                         "steady             PASS  PASS  regressed\n"
                         "  on-sun           0.9   0.7   -0.2  REGRESSED (allowed -0.02)\n"
                         "  commands         100   90    -10\n"
                         "steady (alice)     PASS  PASS\n"
                         "  on-sun           0.9   0.85  -0.05\n"
                         "  commands         100   120   +20\n"
                         "gone               PASS  -     missing\n"
                         "  on-sun           1     -\n"
                         "  commands         1     -\n"
                         "breaks             PASS  FAIL  broken\n"
                         "  on-sun           0.5   n/a\n"
                         "  commands         10    10\n"
                         "fresh              -     PASS  new\n"
                         "  on-sun           -     1\n"
                         "  commands         -     5\n"));
        // By default only what changed: each scenario's change and the figures beyond their tolerance.
        QCOMPARE(QString::fromStdString(comparisonText(c, labels)),
                 QString("scenario / figure  v1    v2    change\n"
                         "scenarios passed   4/4   3/4\n"
                         "steady             PASS  PASS  regressed\n"
                         "  on-sun           0.9   0.7   -0.2  REGRESSED (allowed -0.02)\n"
                         "gone               PASS  -     missing\n"
                         "breaks             PASS  FAIL  broken\n"
                         "fresh              -     PASS  new\n"));
        QVERIFY(c.worse());
        // The counts add up to four of the five scenarios, because steady (alice) stays within its
        // tolerance and falls in no category.
        QCOMPARE(QString::fromStdString(comparisonSummary(c, labels)),
                 QString("v2 against v1: 5 scenarios: 0 improved, 1 regressed (steady), 0 fixed, 1 broken (breaks), 1 new, "
                         "1 missing (gone)"));
    }

    // How the last stands to the first, one case each: a fix is an improvement whatever the
    // figures of the run that failed early say, a pass that fails is worse whatever its figures
    // say, and a scenario the last did not run is worse.
    void judged_data() {
        // Qt Test runs judged() once for each row here. The column names and types must match what
        // judged() fetches.
        QTest::addColumn<int>("verdictBefore");
        QTest::addColumn<double>("onSunBefore");
        QTest::addColumn<int>("verdictAfter");
        QTest::addColumn<double>("onSunAfter");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("worse");
        // The verdicts travel as int so that -1 can mean that the batch lacks the scenario.
        const int pass = int(Verdict::Pass), fail = int(Verdict::Fail), none = -1;
        QTest::newRow("fixed, a figure worse") << fail << 1.0 << pass << 0.5 << "fixed" << false;
        QTest::newRow("broken, a figure better") << pass << 0.5 << fail << 1.0 << "broken" << true;
        QTest::newRow("improved") << pass << 0.5 << pass << 1.0 << "improved" << false;
        QTest::newRow("regressed") << pass << 1.0 << pass << 0.5 << "regressed" << true;
        // A drop of 0.01 is within the allowed 0.02.
        QTest::newRow("within tolerance") << pass << 1.0 << pass << 0.99 << "as before" << false;
        QTest::newRow("both failed") << fail << 1.0 << fail << 0.5 << "as before" << false;
        QTest::newRow("missing") << pass << 1.0 << none << 0.0 << "missing" << true;
        // A new scenario is not worse even when it fails, as there is nothing to hold it against.
        QTest::newRow("new") << none << 0.0 << fail << 0.5 << "new" << false;
    }
    void judged() {
        QFETCH(int, verdictBefore);
        QFETCH(double, onSunBefore);
        QFETCH(int, verdictAfter);
        QFETCH(double, onSunAfter);
        auto batch = [](int verdict, double onSun) {
            // The scenario other is the same in both batches, so it can't affect worse(). It comes
            // first, which leaves s at index 1 even when only one batch has it.
            std::vector<std::vector<ScenarioResult>> scenarios{{run("other", 1, 1)}};
            if (verdict >= 0) scenarios.push_back({run("s", onSun, 1, Verdict(verdict))});
            return batchOf(std::move(scenarios));
        };
        const Comparison c = compareBatches({batch(verdictBefore, onSunBefore), batch(verdictAfter, onSunAfter)});
        QCOMPARE(c.scenarios.size(), std::size_t(2));
        QTEST(QString::fromStdString(std::string(changeName(c.scenarios[1].judgement.change))), "change");
        QTEST(c.worse(), "worse");
        const bool failed = verdictBefore == int(Verdict::Fail) || verdictAfter == int(Verdict::Fail);
        // Figures are compared only where both sides have a passed run. The list also holds
        // changes within tolerance: that row expects "as before" and still a list that is not
        // empty.
        QCOMPARE(c.scenarios[1].judgement.changes.empty(), failed || verdictBefore < 0 || verdictAfter < 0);
    }

    // Only the last against the first counts; a middle one may be worse.
    void lastAgainstFirst() {
        // From 0.9 to 0.95 is a gain of 0.05, more than the tolerance, hence improved. Had the
        // failed middle batch counted, the comparison would be worse.
        const Comparison c = compareBatches(
            {batchOf({{run("s", 0.9, 1)}}), batchOf({{run("s", 0.1, 1, Verdict::Fail)}}), batchOf({{run("s", 0.95, 1)}})});
        QVERIFY(!c.worse());
        QCOMPARE(c.scenarios[0].judgement.change, ScenarioChange::Improved);
        QCOMPARE(c.scenarios.size(), std::size_t(1));
        // The first argument is the batch's index. The middle batch's figure can still be read,
        // although its run failed and took no part in the judgement.
        QCOMPARE(c.scenarios[0].median(1, "on-sun"), 0.1);
        // The difference of these doubles is not exactly 0.05, so the text has to be rounded.
        // Equal values or one that is not a number give an empty text.
        QCOMPARE(QString::fromStdString(differenceText("on-sun", 0.9, 0.95)), QString("+0.05"));
        QCOMPARE(QString::fromStdString(differenceText("on-sun", 1, 1)), QString());
        QCOMPARE(QString::fromStdString(differenceText("on-sun", std::nan(""), 1)), QString());
    }
};

// The tests run without an application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file rather than in a header.
QTEST_APPLESS_MAIN(ComparisonTest)
#include "test_comparison.moc"
