// What a run sends its batch about its progress, read back exactly whatever the numbers; lines
// that are not the protocol's are never taken for a report; and the line a terminal shows.

#include <QtTest>
#include <cmath>

#include "runner/live/progress_report.h"
#include "runner/scenario/scenario_loader.h"

using namespace tb::run;

Q_DECLARE_METATYPE(ProgressReport)

namespace {

// Two steps, on lines 4 and 5.
Scenario twoSteps() {
    return loadScenarioText("name: two\nclock: lockstep\nsteps:\n  - delay: 1s\n  - expect: \"error < 600\"\n",
                            "two.yaml");
}

}  // namespace

class ProgressReportTest : public QObject {
    Q_OBJECT
private slots:
    void readsBackWhatItSent_data() {
        QTest::addColumn<ProgressReport>("report");
        QTest::newRow("plain") << ProgressReport{3, 7, 12, 12.5, 3.25};
        QTest::newRow("all done") << ProgressReport{7, 7, 0, 3600, 0};
        QTest::newRow("every bit of the numbers") << ProgressReport{1, 1, 4, 0.1 + 0.2, 1.0 / 3};
        QTest::newRow("large") << ProgressReport{100000, 100000, 999999, 1e9, 612.000001};
        QTest::newRow("time left") << ProgressReport{2, 5, 9, 12.5, 3.25, 80.125};
    }
    void readsBackWhatItSent() {
        QFETCH(ProgressReport, report);
        const std::string line = encodeProgress(report);
        QVERIFY(line.find('\n') == std::string::npos);
        QCOMPARE(decodeProgress(line), std::optional(report));
    }

    void unknownErrorReadsBackUnknown() {
        const auto r = decodeProgress(encodeProgress({1, 2, 4, 1.5, std::nan("")}));
        QVERIFY(r);
        QVERIFY(std::isnan(r->error));
        QCOMPARE(r->time, 1.5);
    }

    void otherLinesAreNoReports_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << "";
        QTest::newRow("other output") << "peak resident memory: 1234 KiB";
        QTest::newRow("a field short") << "progress 1 2 4 1.5";
        QTest::newRow("a field over") << "progress 1 2 4 1.5 3 9 9";
        QTest::newRow("not a number") << "progress 1 two 4 1.5 3";
        QTest::newRow("two spaces") << "progress 1  2 4 1.5 3";
        QTest::newRow("trailing space") << "progress 1 2 4 1.5 3 9 ";
        QTest::newRow("longer tag") << "progressive 1 2 4 1.5 3";
    }
    void otherLinesAreNoReports() {
        QFETCH(QString, line);
        QCOMPARE(decodeProgress(line.toStdString()), std::nullopt);
    }

    // The step counts from 1, with its line; once all are done it is the last, with no line.
    // What is left is the rest of the delay, begun at 2 s, and nothing for the expectation.
    void reportOfARun_data() {
        QTest::addColumn<int>("stepIndex");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("line");
        QTest::addColumn<double>("left");
        QTest::newRow("first") << 0 << 1 << 4 << 0.5;
        QTest::newRow("second") << 1 << 2 << 5 << 0.0;
        QTest::newRow("all done") << 2 << 2 << 0 << 0.0;
    }
    void reportOfARun() {
        QFETCH(int, stepIndex);
        QFETCH(int, step);
        QFETCH(int, line);
        QFETCH(double, left);
        const Scenario s = twoSteps();
        const ProgressReport r = reportOf(s, {static_cast<std::size_t>(stepIndex), 2.5, 7.75, "sensor 1 stuck at 0", 2.0});
        QCOMPARE(r, (ProgressReport{step, 2, line, 2.5, 7.75, left}));
    }

    // The most a scenario may still take: each step to its timeout or for its duration, cycles at
    // the speed set by then (20 ms from the start settings, 40 ms after the speed step), a sun
    // click to the sun's next tick, an action a cycle, marks and expectations nothing.
    void leftAtMost_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("left");
        // 60 + 0.1 + 50 x 0.02 + 0.02 + 100 x 0.04 + 0.04 (the wind) = 65.16
        QTest::newRow("at the start") << 0 << 0.0 << 65.16;
        QTest::newRow("a wait under way") << 0 << 10.0 << 55.16;
        QTest::newRow("a wait past its timeout") << 0 << 70.0 << 5.16;
        QTest::newRow("the sun click") << 1 << 0.0 << 5.16;
        QTest::newRow("a delay in cycles") << 2 << 0.5 << 4.56;
        QTest::newRow("after the speed step") << 4 << 1.0 << 3.04;
        QTest::newRow("the last expectation") << 7 << 0.0 << 0.0;
        QTest::newRow("all done") << 8 << 0.0 << 0.0;
    }
    void leftAtMost() {
        QFETCH(int, step);
        QFETCH(double, elapsed);
        QFETCH(double, left);
        const Scenario s = loadScenarioText(
            "name: bounded\nstart: {speed: 20}\nsteps:\n  - wait-until: {condition: \"error < 10\", timeout: 60s}\n"
            "  - sun: +1\n  - delay: 50 cycles\n  - speed: 40\n"
            "  - expect-for: {condition: \"error < 10\", duration: 100 cycles}\n  - mark: held\n  - wind: on\n"
            "  - expect: \"error < 10\"\n",
            "bounded.yaml");
        QVERIFY(std::abs(simulatedLeft(s, static_cast<std::size_t>(step), elapsed) - left) < 1e-9);
    }

    void durationsAsAPersonReadsThem_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << 42.4 << "42 s";
        QTest::newRow("minutes") << 185.0 << "3 min 5 s";
        QTest::newRow("hours") << 4350.0 << "1 h 12 min";
        QTest::newRow("none") << -3.0 << "0 s";
    }
    void durationsAsAPersonReadsThem() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(durationText(seconds)), text);
    }

    void lineOnTheTerminal_data() {
        QTest::addColumn<ProgressReport>("report");
        QTest::addColumn<double>("wallLeft");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("line");
        QTest::newRow("at a step") << ProgressReport{3, 7, 12, 12.44, 3.26} << -1.0 << 80
                                   << "morning acquisition  step 3 of 7 (line 12)  12.4 s  error 3.3 px";
        QTest::newRow("with its share and the time left")
            << ProgressReport{3, 7, 12, 12.44, 3.26, 74.0} << 77.4 << 100
            << "morning acquisition  step 3 of 7 (line 12)  12.4 s (14 %)  1 min 17 s left  error 3.3 px";
        QTest::newRow("share, time left not yet known") << ProgressReport{3, 7, 12, 30, 3.26, 90} << -1.0 << 100
                                                        << "morning acquisition  step 3 of 7 (line 12)  30 s (25 %)  error 3.3 px";
        QTest::newRow("all done") << ProgressReport{7, 7, 0, 60, 0.04, 0} << 0.0 << 80
                                  << "morning acquisition  step 7 of 7  60 s (100 %)  0 s left  error 0 px";
        QTest::newRow("error unknown") << ProgressReport{1, 2, 4, 0, std::nan("")} << -1.0 << 80
                                       << "morning acquisition  step 1 of 2 (line 4)  0 s";
        QTest::newRow("cut to the width") << ProgressReport{3, 7, 12, 12.44, 3.26} << -1.0 << 25 << "morning acquisition  step";
        QTest::newRow("no width") << ProgressReport{3, 7, 12, 12.44, 3.26} << -1.0 << 0 << "";
    }
    void lineOnTheTerminal() {
        QFETCH(ProgressReport, report);
        QFETCH(double, wallLeft);
        QFETCH(int, width);
        QFETCH(QString, line);
        QCOMPARE(QString::fromStdString(progressLine("morning acquisition", report, width, wallLeft)), line);
    }

    // A character is never cut in two: the width counts characters, not bytes.
    void cutBetweenCharacters() {
        const std::string line = progressLine("Sonnenaufgang über München", {1, 1, 4, 0, 0}, 16);
        QCOMPARE(QString::fromStdString(line), QStringLiteral("Sonnenaufgang üb"));
        QCOMPARE(QString::fromStdString(progressLine("über", 2)), QStringLiteral("üb"));
        QCOMPARE(QString::fromStdString(progressLine("steady", 80)), QStringLiteral("steady  starting"));
    }
};

QTEST_GUILESS_MAIN(ProgressReportTest)
#include "test_progress_report.moc"
