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
    // One judgement for every pair of verdicts: the verdicts speak first (fixed, broken), the
    // figures only where both ran to the end, and only a pass is turned into a regression.
    void verdicts_data() {
        QTest::addColumn<Verdict>("before");
        QTest::addColumn<double>("onSunBefore");
        QTest::addColumn<Verdict>("now");
        QTest::addColumn<double>("onSun");
        QTest::addColumn<Verdict>("judged");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        const QString worse = "worse than the baseline: on-sun 0.95 → 0.8 (allowed -0.02)";
        QTest::newRow("pass, worse") << Verdict::Pass << 0.95 << Verdict::Pass << 0.8 << Verdict::Regressed
                                     << "s  baseline: regressed  on-sun 0.95 → 0.8 (allowed -0.02)" << worse;
        QTest::newRow("pass, better") << Verdict::Pass << 0.8 << Verdict::Pass << 0.95 << Verdict::Pass
                                      << "s  baseline: improved  on-sun 0.8 → 0.95" << "";
        QTest::newRow("pass, within") << Verdict::Pass << 0.95 << Verdict::Pass << 0.94 << Verdict::Pass
                                      << "s  baseline: as before" << "";
        // A fix is never a regression, however a figure of the failed run compares.
        QTest::newRow("fixed") << Verdict::Fail << 0.95 << Verdict::Pass << 0.8 << Verdict::Pass
                               << "s  baseline: fixed (FAIL → PASS)" << "";
        // A pass that now fails is worse whatever its figures say; the failure speaks for itself.
        QTest::newRow("broken") << Verdict::Pass << 0.8 << Verdict::Fail << 0.95 << Verdict::Fail
                                << "s  baseline: broken (PASS → FAIL)" << "not met";
        QTest::newRow("broken by an error") << Verdict::Pass << 0.95 << Verdict::Error << 0.8 << Verdict::Error
                                            << "s  baseline: broken (PASS → ERROR)" << "not met";
        QTest::newRow("still failing") << Verdict::Fail << 0.95 << Verdict::Fail << 0.8 << Verdict::Fail
                                       << "s  baseline: as before" << "not met";
        QTest::newRow("expected failure") << Verdict::Pass << 0.95 << Verdict::ExpectedFailure << 0.8
                                          << Verdict::ExpectedFailure << "s  baseline: as before" << "not met";
    }
    void verdicts() {
        QFETCH(Verdict, before);
        QFETCH(double, onSunBefore);
        QFETCH(Verdict, now);
        QFETCH(double, onSun);
        ScenarioResult r = run("s", onSun, now);
        if (now != Verdict::Pass) r.message = "not met";
        std::vector<RepeatSummary> scenarios{RepeatSummary({r})};
        const BatchResult baseline = batchOf({{run("s", onSunBefore, before)}});
        const std::vector<Judgement> judgements = judgeAgainstBaseline(baseline, scenarios);
        const ScenarioResult& judged = scenarios[0].runs()[0];
        QTEST(judged.verdict, "judged");
        QTEST(QString::fromStdString(judged.message), "message");
        QTEST(QString::fromStdString(baselineLine(scenarios[0], judgements[0], baseline)), "line");
        QCOMPARE(judged.baseline, std::string("compared"));
        // on-sun and error-median where both ran to the end, never commands.
        const bool compared = before == Verdict::Pass && now == Verdict::Pass;
        QCOMPARE(judged.baselineChanges.size(), std::size_t(compared ? 2 : 0));
    }

    // A scenario is the same by its name and its controller's; one the baseline has not is new
    // and passes as it did. Better figures and changes within tolerance pass.
    void matching() {
        std::vector<RepeatSummary> scenarios{RepeatSummary({run("s", 0.5, Verdict::Pass, "alice")}),
                                             RepeatSummary({run("s", 0.99, Verdict::Pass, "bob")}),
                                             RepeatSummary({run("t", 0.5)})};
        const BatchResult baseline =
            batchOf({{run("s", 0.5, Verdict::Pass, "bob")}, {run("s", 0.51, Verdict::Pass, "alice")}});
        const std::vector<Judgement> judgements = judgeAgainstBaseline(baseline, scenarios);
        for (const RepeatSummary& s : scenarios) QCOMPARE(s.verdict(), Verdict::Pass);
        QCOMPARE(scenarios[0].runs()[0].baselineChanges[0].before, 0.51);
        QCOMPARE(scenarios[1].runs()[0].baselineChanges[0].before, 0.5);
        QCOMPARE(scenarios[2].runs()[0].baseline, std::string("new"));
        QVERIFY(scenarios[2].runs()[0].baselineChanges.empty());
        QCOMPARE(QString::fromStdString(baselineLine(scenarios[0], judgements[0], baseline)), QString("s (alice)  baseline: as before"));
        QCOMPARE(QString::fromStdString(baselineLine(scenarios[1], judgements[1], baseline)),
                 QString("s (bob)  baseline: improved  on-sun 0.5 → 0.99"));
        QCOMPARE(QString::fromStdString(baselineLine(scenarios[2], judgements[2], baseline)), QString("t  baseline: new"));

        // A figure no longer known is no regression.
        std::vector<RepeatSummary> unknown{RepeatSummary({run("s", std::nan(""))})};
        const BatchResult known = batchOf({{run("s", 0.9)}});
        const std::vector<Judgement> unknownJudged = judgeAgainstBaseline(known, unknown);
        QCOMPARE(unknown[0].verdict(), Verdict::Pass);
        QCOMPARE(QString::fromStdString(baselineLine(unknown[0], unknownJudged[0], known)), QString("s  baseline: as before"));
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
        const std::vector<Judgement> oneBadJudged = judgeAgainstBaseline(baseline, oneBad);
        QCOMPARE(oneBad[0].verdict(), Verdict::Pass);
        QCOMPARE(QString::fromStdString(baselineLine(oneBad[0], oneBadJudged[0], baseline)), QString("s  baseline: as before"));

        std::vector<ScenarioResult> worse{run("s", 0.8), run("s", 0.8), run("s", 0.8)};
        std::vector<RepeatSummary> regressed{RepeatSummary(worse)};
        const std::vector<Judgement> regressedJudged = judgeAgainstBaseline(baseline, regressed);
        QCOMPARE(regressed[0].verdict(), Verdict::Regressed);
        for (const ScenarioResult& r : regressed[0].runs()) QCOMPARE(r.verdict, Verdict::Regressed);
        QCOMPARE(QString::fromStdString(baselineLine(regressed[0], regressedJudged[0], baseline)),
                 QString("s  baseline: regressed  on-sun 0.9 → 0.8 (allowed -0.02)"));

        // One run that failed among them: its figures are not of a whole run, and the scenario
        // that passed is broken, its passed runs left as they are.
        std::vector<RepeatSummary> broken{RepeatSummary({run("s", 0.8), run("s", 0.8), run("s", 0.1, Verdict::Fail)})};
        const std::vector<Judgement> brokenJudged = judgeAgainstBaseline(baseline, broken);
        QCOMPARE(brokenJudged[0].change, ScenarioChange::Broken);
        QCOMPARE(broken[0].runs()[0].verdict, Verdict::Pass);
        QVERIFY(broken[0].runs()[0].baselineChanges.empty());

        for (ScenarioResult& r : worse) r.tolerances = {{"on-sun", {0.2, false}}};
        std::vector<RepeatSummary> tolerated{RepeatSummary(worse)};
        judgeAgainstBaseline(baseline, tolerated);
        QCOMPARE(tolerated[0].runs()[0].verdict, Verdict::Pass);
        QCOMPARE(tolerated[0].runs()[0].baselineChanges[0].allowed, std::string("-0.2"));
    }
};

QTEST_APPLESS_MAIN(BaselineTest)
#include "test_baseline.moc"
