// The console's lines: one for each run as it ends, and the totals over all of them.

#include <QtTest>
#include <cmath>

#include "runner/report/console_lines.h"
#include "sample_result.h"

using namespace tb::run;
using tb::run::test::sample;
using Verdict = ScenarioResult::Verdict;

Q_DECLARE_METATYPE(ScenarioResult::Verdict)

class ConsoleLinesTest : public QObject {
    Q_OBJECT
private slots:
    // The console line of each verdict; expected failures and unexpected passes say so.
    void summary_data() {
        QTest::addColumn<ScenarioResult::Verdict>("verdict");
        QTest::addColumn<int>("failedStep");
        QTest::addColumn<QString>("line");
        // Then the figures the conditions read since a mark.
        const QString figures = "acquired-after=4.3 error-median=2.13 on-sun=0.973 reversals-o=12 on-sun since link back=1";
        // Figures are rounded each in its own way: 4.26 to 4.3, 2.126 to 2.13, 0.9731 to 0.973.
        // The last one comes from the segment that lists on-sun as read by a condition; the
        // segment acquired lists none and adds nothing. The sample's message is still set here,
        // yet a pass does not print it.
        QTest::newRow("pass") << Verdict::Pass << -1 << "morning acquisition  PASS  12.3 s real  " + figures;
        // Index 2 prints as step 3 with its line; the row after has -1 and shows the message with
        // no step.
        QTest::newRow("fail") << Verdict::Fail << 2
                              << "morning acquisition  FAIL  12.3 s real  " + figures +
                                     "  step 3 (line 14): condition 'error < 10' not met within 90s";
        QTest::newRow("fail, no step") << Verdict::Fail << -1
                                       << "morning acquisition  FAIL  12.3 s real  " + figures +
                                              "  condition 'error < 10' not met within 90s";
        QTest::newRow("expected failure")
            << Verdict::ExpectedFailure << 2
            << "morning acquisition  XFAIL  12.3 s real  " + figures +
                   "  expected failure: step 3 (line 14): condition 'error < 10' not met within 90s";
        QTest::newRow("regressed") << Verdict::Regressed << -1
                                   << "morning acquisition  REGRESSED  12.3 s real  " + figures +
                                          "  condition 'error < 10' not met within 90s";
        QTest::newRow("error") << Verdict::Error << -1
                               << "morning acquisition  ERROR  12.3 s real  " + figures +
                                      "  condition 'error < 10' not met within 90s";
    }
    void summary() {
        QFETCH(ScenarioResult::Verdict, verdict);
        QFETCH(int, failedStep);
        auto r = sample();
        r.verdict = verdict;
        r.failedStep = failedStep;
        QTEST(QString::fromStdString(summaryLine(r)), "line");
    }

    // One result is changed step by step, so each check also rests on what earlier ones set: the
    // wall time of 3 s holds to the end, and the cleared figures to the last check.
    void summaryDetails() {
        auto r = sample();
        r.verdict = Verdict::UnexpectedPass;
        r.failedStep = -1;
        r.message.clear();
        // A NaN figure and one that is not in the list both print as n/a, as long as the list is
        // not empty.
        r.figures = {{"acquired-after", std::nan("")}};
        r.segments = {{"acquired", {{"error-p95", std::nan("")}}, {"error-p95"}}};
        r.wallSeconds = 3;
        // The name has 19 characters and is padded to 24, then two spaces follow, hence seven
        // before XPASS. With the message empty, the line supplies its own reason.
        QCOMPARE(QString::fromStdString(summaryLine(r, 24)),
                 QString("morning acquisition       XPASS  3.0 s real  acquired-after=n/a error-median=n/a on-sun=n/a "
                         "reversals-o=n/a error-p95 since acquired=n/a  unexpected pass: marked as expected to fail, but passed"));
        // No figures (the run never started): none are shown.
        r.verdict = Verdict::Error;
        r.figures.clear();
        r.segments.clear();
        r.message = "bench did not start";
        QCOMPARE(QString::fromStdString(summaryLine(r)), QString("morning acquisition  ERROR  3.0 s real  bench did not start"));
        // A run in lockstep says how long it ran on its own clock.
        r.clock = "lockstep";
        r.simulatedSeconds = 2100.04;
        QCOMPARE(QString::fromStdString(summaryLine(r)),
                 QString("morning acquisition  ERROR  3.0 s lockstep (2100.0 s simulated)  bench did not start"));
    }

    // The line over a scenario's runs: the passes, the times and each figure as min/median/max
    // (with the runs that do not know it), then the runs that did not pass.
    void repeated() {
        std::vector<ScenarioResult> runs(3, sample());
        const double onSun[] = {0.97, 0.931, 1};
        // The run with NaN is left out and reported as n/a in 1; the median of the two left, 4.26
        // and 6, is their mean 5.13, shown as 5.1.
        const double acquiredAfter[] = {4.26, std::nan(""), 6};
        const double wall[] = {12.34, 10, 14};
        for (std::size_t i = 0; i < runs.size(); ++i) {
            // One failed run of three makes the whole scenario FAIL, with passes=2/3 and run 2
            // named, counting from 1.
            runs[i].verdict = i == 1 ? Verdict::Fail : Verdict::Pass;
            runs[i].clock = "lockstep";
            runs[i].simulatedSeconds = 60;
            runs[i].wallSeconds = wall[i];
            // reversals-o is in no run's list, so it prints a plain n/a with no count. The
            // segments stay from the sample, which is why runLine still ends with on-sun since
            // link back=1; repeatLine leaves them out.
            runs[i].figures = {{"acquired-after", acquiredAfter[i]}, {"error-median", 2}, {"on-sun", onSun[i]}};
        }
        QCOMPARE(QString::fromStdString(repeatLine(RepeatSummary(runs))),
                 QString("morning acquisition  FAIL  passes=2/3  10.0/12.3/14.0 s lockstep (60.0/60.0/60.0 s simulated)  "
                         "acquired-after=4.3/5.1/6 (n/a in 1) error-median=2/2/2 on-sun=0.931/0.97/1 reversals-o=n/a  "
                         "run 2 FAIL"));
        QCOMPARE(QString::fromStdString(runLine(runs[0], 1, 3)),
                 QString("morning acquisition run 1/3  PASS  12.3 s lockstep (60.0 s simulated)  "
                         "acquired-after=4.3 error-median=2 on-sun=0.97 reversals-o=n/a on-sun since link back=1"));

        // The totals count scenarios, and the runs when there were more.
        const std::vector<RepeatSummary> scenarios{RepeatSummary(runs), RepeatSummary({runs[0]})};
        // 3 runs and 1 run make 4. The first scenario counts as failed because one of its runs
        // did. The next check has as many runs as scenarios, so the run count is dropped.
        QCOMPARE(QString::fromStdString(totalsLine(scenarios)), QString("2 scenarios, 4 runs: 1 passed, 1 failed"));
        QCOMPARE(QString::fromStdString(totalsLine({scenarios[1]})), QString("1 scenario: 1 passed, 0 failed"));
    }

    // With several controllers each scenario is counted once, and each verdict is one
    // controller's on it.
    void totalsOverControllers() {
        std::vector<RepeatSummary> scenarios;
        for (const char* name : {"near", "far"})
            for (const char* controller : {"alice", "bob", "carol"}) {
                ScenarioResult r = sample();
                r.name = name;
                r.controllerName = controller;
                // One side is made a std::string so that the text is compared; two const char
                // pointers would compare addresses.
                r.verdict = controller == std::string("bob") ? Verdict::Fail : Verdict::Pass;
                // Each of the 2 x 3 = 6 summaries holds two equal runs, which makes 12 runs; with
                // bob failing both scenarios, 4 summaries pass and 2 fail.
                scenarios.emplace_back(std::vector<ScenarioResult>{r, r});
            }
        QCOMPARE(QString::fromStdString(totalsLine(scenarios)),
                 QString("2 scenarios x 3 controllers, 12 runs: 4 passed, 2 failed"));
    }

    void totals() {
        std::vector<ScenarioResult> results(7);
        const Verdict verdicts[] = {Verdict::Pass, Verdict::Pass, Verdict::Fail, Verdict::ExpectedFailure,
                                    Verdict::UnexpectedPass, Verdict::Error, Verdict::Error};
        for (std::size_t i = 0; i < results.size(); ++i) results[i].verdict = verdicts[i];
        QCOMPARE(QString::fromStdString(totalsLine(results)),
                 QString("7 scenarios: 2 passed, 1 failed, 1 expected failure, 1 unexpected pass, 2 errors"));
        // Shrinking to 1 keeps the first pass. Passed and failed are printed even at 0, the other
        // verdicts only when some result has them.
        results.resize(1);
        QCOMPARE(QString::fromStdString(totalsLine(results)), QString("1 scenario: 1 passed, 0 failed"));
        results.resize(3);
        // Growing to 3 again added two default results, so both are given a verdict before they
        // are counted.
        results[1].verdict = results[2].verdict = Verdict::Regressed;
        QCOMPARE(QString::fromStdString(totalsLine(results)), QString("3 scenarios: 1 passed, 0 failed, 2 regressed"));
        // Success means the run ended as it was marked to: an expected failure counts, an
        // unexpected pass does not.
        QVERIFY(!isSuccess(Verdict::Regressed));
        QVERIFY(isSuccess(Verdict::Pass) && isSuccess(Verdict::ExpectedFailure));
        QVERIFY(!isSuccess(Verdict::Fail) && !isSuccess(Verdict::UnexpectedPass) && !isSuccess(Verdict::Error));
    }
};

QTEST_APPLESS_MAIN(ConsoleLinesTest)
#include "test_console_lines.moc"
