// A batch judged against its baseline: which scenario is the same, the medians of repeated runs,
// what a regression does to each verdict, and the console's line.

#include <QtTest>
#include <cmath>

#include "runner/compare/baseline.h"
#include "support/batch_of.h"

using namespace tb::run;
using tb::test::batchOf;
using Verdict = ScenarioResult::Verdict;

Q_DECLARE_METATYPE(ScenarioResult::Verdict)

namespace {

ScenarioResult run(const std::string& name, double onSun, Verdict verdict = Verdict::Pass, const std::string& controller = {}) {
    ScenarioResult r;
    r.name = name;
    r.controllerName = controller;
    r.verdict = verdict;
    r.figures = {{"on-sun", onSun}, {"error-median", 2}, {"commands", 100}};
    return r;
}

}  // namespace

class BaselineTest : public QObject {
    Q_OBJECT
private slots:
    // What a regression does to each verdict: a pass regresses, a failure keeps its own message
    // first, an expected failure is left alone.
    void verdicts_data() {
        QTest::addColumn<Verdict>("before");
        QTest::addColumn<Verdict>("after");
        QTest::addColumn<QString>("message");
        const QString worse = "worse than the baseline: on-sun 0.95 → 0.8 (allowed -0.02)";
        QTest::newRow("pass") << Verdict::Pass << Verdict::Regressed << worse;
        QTest::newRow("fail") << Verdict::Fail << Verdict::Fail << "not met; also " + worse;
        QTest::newRow("error") << Verdict::Error << Verdict::Error << "not met; also " + worse;
        QTest::newRow("expected failure") << Verdict::ExpectedFailure << Verdict::ExpectedFailure << "not met";
    }
    void verdicts() {
        QFETCH(Verdict, before);
        ScenarioResult r = run("s", 0.8, before);
        if (before != Verdict::Pass) r.message = "not met";
        std::vector<RepeatSummary> scenarios{RepeatSummary({r})};
        judgeAgainstBaseline(batchOf({{run("s", 0.95)}}), scenarios);
        const ScenarioResult& judged = scenarios[0].runs()[0];
        QTEST(judged.verdict, "after");
        QTEST(QString::fromStdString(judged.message), "message");
        QCOMPARE(judged.baseline, std::string("compared"));
        QCOMPARE(judged.baselineChanges.size(), std::size_t(2));  // on-sun and error-median, not commands
    }

    // A scenario is the same by its name and its controller's; one the baseline has not is new
    // and passes as it did. Better figures and changes within tolerance pass.
    void matching() {
        std::vector<RepeatSummary> scenarios{RepeatSummary({run("s", 0.5, Verdict::Pass, "alice")}),
                                             RepeatSummary({run("s", 0.99, Verdict::Pass, "bob")}),
                                             RepeatSummary({run("t", 0.5)})};
        judgeAgainstBaseline(batchOf({{run("s", 0.5, Verdict::Pass, "bob")}, {run("s", 0.51, Verdict::Pass, "alice")}}),
                             scenarios);
        for (const RepeatSummary& s : scenarios) QCOMPARE(s.verdict(), Verdict::Pass);
        QCOMPARE(scenarios[0].runs()[0].baselineChanges[0].before, 0.51);
        QCOMPARE(scenarios[1].runs()[0].baselineChanges[0].before, 0.5);
        QCOMPARE(scenarios[2].runs()[0].baseline, std::string("new"));
        QVERIFY(scenarios[2].runs()[0].baselineChanges.empty());
        QCOMPARE(QString::fromStdString(baselineLine(scenarios[0])), QString("s (alice)  baseline: compared  on-sun 0.51 → 0.5"));
        QCOMPARE(QString::fromStdString(baselineLine(scenarios[2])), QString("t  baseline: new"));

        // A figure no longer known is no regression, and the line says why.
        std::vector<RepeatSummary> unknown{RepeatSummary({run("s", std::nan(""))})};
        judgeAgainstBaseline(batchOf({{run("s", 0.9)}}), unknown);
        QCOMPARE(unknown[0].verdict(), Verdict::Pass);
        QCOMPARE(QString::fromStdString(baselineLine(unknown[0])),
                 QString("s  baseline: compared  on-sun 0.9 → n/a  (n/a: not compared)"));
    }

    // The figures since a mark that conditions read are compared too, by their medians; the
    // others since a mark are not.
    void figuresSinceAMark() {
        auto withSegment = [](double onSunSince) {
            ScenarioResult r = run("s", 0.9);
            r.segments = {{"acquired", {{"on-sun", onSunSince}, {"error-p95", 50}}, {"on-sun"}}};
            return r;
        };
        std::vector<RepeatSummary> scenarios{RepeatSummary({withSegment(0.5), withSegment(0.6), withSegment(1)})};
        judgeAgainstBaseline(batchOf({{withSegment(0.95)}}), scenarios);
        QCOMPARE(scenarios[0].verdict(), Verdict::Regressed);
        QCOMPARE(QString::fromStdString(scenarios[0].runs()[0].message),
                 QString("worse than the baseline: on-sun since acquired 0.95 → 0.6 (allowed -0.02)"));
        QCOMPARE(scenarios[0].runs()[0].baselineChanges.size(), std::size_t(3));
    }

    // With --repeat each side's median counts: one bad run among good ones is no regression, and a
    // regressed median makes every passed run regressed. The scenario's own tolerance is used.
    void mediansOfRepeatedRuns() {
        const BatchResult baseline = batchOf({{run("s", 0.9), run("s", 0.5), run("s", 0.9)}});
        std::vector<RepeatSummary> oneBad{RepeatSummary({run("s", 0.9), run("s", 0.1), run("s", 0.9)})};
        judgeAgainstBaseline(baseline, oneBad);
        QCOMPARE(oneBad[0].verdict(), Verdict::Pass);
        QCOMPARE(QString::fromStdString(baselineLine(oneBad[0])), QString("s  baseline: compared  as before"));

        std::vector<ScenarioResult> worse{run("s", 0.8), run("s", 0.8), run("s", 0.1, Verdict::Fail)};
        std::vector<RepeatSummary> regressed{RepeatSummary(worse)};
        judgeAgainstBaseline(baseline, regressed);
        QCOMPARE(regressed[0].verdict(), Verdict::Fail);
        QCOMPARE(regressed[0].runs()[0].verdict, Verdict::Regressed);
        QCOMPARE(regressed[0].runs()[1].verdict, Verdict::Regressed);
        QCOMPARE(QString::fromStdString(baselineLine(regressed[0])),
                 QString("s  baseline: regressed  on-sun 0.9 → 0.8 (allowed -0.02)"));

        for (ScenarioResult& r : worse) r.tolerances = {{"on-sun", {0.2, false}}};
        std::vector<RepeatSummary> tolerated{RepeatSummary(worse)};
        judgeAgainstBaseline(baseline, tolerated);
        QCOMPARE(tolerated[0].runs()[0].verdict, Verdict::Pass);
        QCOMPARE(tolerated[0].runs()[0].baselineChanges[0].allowed, std::string("-0.2"));
    }
};

QTEST_APPLESS_MAIN(BaselineTest)
#include "test_baseline.moc"
