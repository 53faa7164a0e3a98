// A scenario's repeated runs taken together: each figure's min, median and max over the runs
// that know it, the passes, and one verdict that is a success only when every run is.

#include <QtTest>
#include <cmath>

#include "runner/report/repeat_summary.h"

using namespace tb::run;
using Verdict = ScenarioResult::Verdict;

Q_DECLARE_METATYPE(ScenarioResult::Verdict)

namespace {

const double kUnknown = std::nan("");

ScenarioResult run(Verdict verdict, double onSun = 1, double wallSeconds = 1) {
    ScenarioResult r;
    r.name = "steady";
    r.verdict = verdict;
    r.wallSeconds = wallSeconds;
    r.figures = {{"on-sun", onSun}, {"commands", 40}};
    return r;
}

}  // namespace

class RepeatSummaryTest : public QObject {
    Q_OBJECT
private slots:
    // The spread of a figure, in whatever order the runs gave it; a NaN is a run that does not
    // know the figure and takes no part.
    void figureSpread_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("median");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("unknown");
        QTest::newRow("one run") << QList<double>{0.93} << 0.93 << 0.93 << 0.93 << 0;
        QTest::newRow("odd count") << QList<double>{0.98, 0.93, 1.0} << 0.93 << 0.98 << 1.0 << 0;
        QTest::newRow("even count") << QList<double>{1.0, 0.9, 0.95, 0.8} << 0.8 << 0.925 << 1.0 << 0;
        QTest::newRow("the same in every run") << QList<double>{0.5, 0.5, 0.5} << 0.5 << 0.5 << 0.5 << 0;
        QTest::newRow("unknown in some") << QList<double>{kUnknown, 0.9, kUnknown, 0.7, 0.8} << 0.7 << 0.8 << 0.9 << 2;
        QTest::newRow("unknown, even count left") << QList<double>{0.6, kUnknown, 0.9} << 0.6 << 0.75 << 0.9 << 1;
        QTest::newRow("unknown in all") << QList<double>{kUnknown, kUnknown} << kUnknown << kUnknown << kUnknown << 2;
    }
    void figureSpread() {
        QFETCH(QList<double>, values);
        std::vector<ScenarioResult> runs;
        for (const double v : values) runs.push_back(run(Verdict::Pass, v, v));
        const RepeatSummary s(runs);
        for (const Spread& spread : {s.figure("on-sun"), s.wallSeconds()}) {
            QTEST(spread.min, "min");
            QTEST(spread.median, "median");
            QTEST(spread.max, "max");
            QTEST(spread.unknown, "unknown");
        }
        // A figure the runs agree on spreads nowhere.
        QCOMPARE(s.figure("commands").min, 40.0);
        QCOMPARE(s.figure("commands").max, 40.0);
    }

    // A run that ended before it had figures does not know any; its clock is not the others'.
    void runWithoutFigures() {
        ScenarioResult error = run(Verdict::Error);
        error.figures.clear();
        ScenarioResult ran = run(Verdict::Pass, 0.9);
        ran.clock = "lockstep";
        const RepeatSummary s({error, ran, ran});
        const Spread onSun = s.figure("on-sun");
        QCOMPARE(onSun.unknown, 1);
        QCOMPARE(onSun.median, 0.9);
        QCOMPARE(s.representative().clock, std::string("lockstep"));
        QCOMPARE(s.figureNames(), (std::vector<std::string>{"on-sun", "commands"}));
        QCOMPARE(s.totalWallSeconds(), 3.0);
    }

    // The scenario passes only when every run passes (or fails as the file expects); otherwise
    // it takes the gravest verdict among its runs.
    void verdict_data() {
        QTest::addColumn<QList<Verdict>>("runs");
        QTest::addColumn<int>("passes");
        QTest::addColumn<Verdict>("verdict");
        QTest::newRow("all pass") << QList<Verdict>{Verdict::Pass, Verdict::Pass, Verdict::Pass} << 3 << Verdict::Pass;
        QTest::newRow("one failure") << QList<Verdict>{Verdict::Pass, Verdict::Fail, Verdict::Pass} << 2 << Verdict::Fail;
        QTest::newRow("all fail") << QList<Verdict>{Verdict::Fail, Verdict::Fail} << 0 << Verdict::Fail;
        QTest::newRow("a failure and an error") << QList<Verdict>{Verdict::Fail, Verdict::Pass, Verdict::Error} << 1
                                                << Verdict::Error;
        QTest::newRow("expected failures") << QList<Verdict>{Verdict::ExpectedFailure, Verdict::ExpectedFailure}
                                           << 2 << Verdict::ExpectedFailure;
        QTest::newRow("one unexpected pass")
            << QList<Verdict>{Verdict::ExpectedFailure, Verdict::UnexpectedPass, Verdict::ExpectedFailure} << 2
            << Verdict::UnexpectedPass;
        QTest::newRow("one run") << QList<Verdict>{Verdict::Fail} << 0 << Verdict::Fail;
        QTest::newRow("regressed") << QList<Verdict>{Verdict::Regressed, Verdict::Regressed} << 0 << Verdict::Regressed;
        QTest::newRow("a failure among regressions")
            << QList<Verdict>{Verdict::Regressed, Verdict::Fail, Verdict::Regressed} << 0 << Verdict::Fail;
        QTest::newRow("an unexpected pass among regressions")
            << QList<Verdict>{Verdict::Regressed, Verdict::UnexpectedPass} << 0 << Verdict::UnexpectedPass;
    }
    void verdict() {
        QFETCH(QList<Verdict>, runs);
        QFETCH(int, passes);
        std::vector<ScenarioResult> results;
        for (const Verdict v : runs) results.push_back(run(v));
        const RepeatSummary s(results);
        QCOMPARE(s.count(), int(runs.size()));
        QCOMPARE(s.passes(), passes);
        QTEST(s.verdict(), "verdict");
        QCOMPARE(isSuccess(s.verdict()), passes == s.count());
    }
};

QTEST_APPLESS_MAIN(RepeatSummaryTest)
#include "test_repeat_summary.moc"
