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
        QTest::newRow("a field over") << "progress 1 2 4 1.5 3 9";
        QTest::newRow("not a number") << "progress 1 two 4 1.5 3";
        QTest::newRow("two spaces") << "progress 1  2 4 1.5 3";
        QTest::newRow("trailing space") << "progress 1 2 4 1.5 3 ";
        QTest::newRow("longer tag") << "progressive 1 2 4 1.5 3";
    }
    void otherLinesAreNoReports() {
        QFETCH(QString, line);
        QCOMPARE(decodeProgress(line.toStdString()), std::nullopt);
    }

    // The step counts from 1, with its line; once all are done it is the last, with no line.
    void reportOfARun_data() {
        QTest::addColumn<int>("stepIndex");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("line");
        QTest::newRow("first") << 0 << 1 << 4;
        QTest::newRow("second") << 1 << 2 << 5;
        QTest::newRow("all done") << 2 << 2 << 0;
    }
    void reportOfARun() {
        QFETCH(int, stepIndex);
        QFETCH(int, step);
        QFETCH(int, line);
        const Scenario s = twoSteps();
        const ProgressReport r = reportOf(s, {static_cast<std::size_t>(stepIndex), 2.5, 7.75, "sensor 1 stuck at 0"});
        QCOMPARE(r, (ProgressReport{step, 2, line, 2.5, 7.75}));
    }

    void lineOnTheTerminal_data() {
        QTest::addColumn<ProgressReport>("report");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("line");
        QTest::newRow("at a step") << ProgressReport{3, 7, 12, 12.44, 3.26} << 80
                                   << "morning acquisition  step 3 of 7 (line 12)  12.4 s  error 3.3 px";
        QTest::newRow("all done") << ProgressReport{7, 7, 0, 60, 0.04} << 80
                                  << "morning acquisition  step 7 of 7  60 s  error 0 px";
        QTest::newRow("error unknown") << ProgressReport{1, 2, 4, 0, std::nan("")} << 80
                                       << "morning acquisition  step 1 of 2 (line 4)  0 s";
        QTest::newRow("cut to the width") << ProgressReport{3, 7, 12, 12.44, 3.26} << 25 << "morning acquisition  step";
        QTest::newRow("no width") << ProgressReport{3, 7, 12, 12.44, 3.26} << 0 << "";
    }
    void lineOnTheTerminal() {
        QFETCH(ProgressReport, report);
        QFETCH(int, width);
        QFETCH(QString, line);
        QCOMPARE(QString::fromStdString(progressLine("morning acquisition", report, width)), line);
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
