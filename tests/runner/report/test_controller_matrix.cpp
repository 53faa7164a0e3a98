// Several controllers side by side: each run in its scenario's row and its controller's column,
// and the ranking by scenarios passed, then by the figure the way it gets better.

#include <QtTest>
#include <cmath>

#include "runner/report/controller_matrix.h"
#include "sample_result.h"
#include "support/batch_of.h"

using namespace tb::run;
using Verdict = ScenarioResult::Verdict;

namespace {

// A run of `scenario` with `controller`, its verdict and its on-sun and error-median.
struct Run {
    const char* scenario;
    const char* controller;
    Verdict verdict;
    double onSun, errorMedian;
};

// Turns each Run into a sample result with its own name, file, controller, verdict and figures,
// kept in the order given. That order matters to placesEachRun, which expects rows and columns to
// follow first appearance.
BatchResult batchOf(const std::vector<Run>& runs, const QString& figure = "on-sun") {
    std::vector<ScenarioResult> results;
    for (const Run& run : runs) {
        ScenarioResult r = test::sample();
        r.name = run.scenario;
        // Derived from the name, so runs of one scenario by different controllers agree in file as
        // well as in name.
        r.file = std::string(run.scenario) + ".yaml";
        r.controllerName = run.controller;
        r.verdict = run.verdict;
        // "commands" is 1 in every run, so ranking by it gives no controller a lead.
        r.figures = {{"on-sun", run.onSun}, {"error-median", run.errorMedian}, {"commands", 1}};
        results.push_back(r);
    }
    BatchResult batch = tb::test::batchOfSingleRuns(results);
    batch.rankBy = figure.toStdString();
    return batch;
}

// "1. alice 2/2 0.9" for each rank, best first: place, passes and the figure.
QStringList rankingText(const ControllerMatrix& m) {
    QStringList out;
    // NaN becomes "n/a" because NaN never equals itself, while the text can be compared.
    // QString::number keeps six significant digits, so rounding noise in a mean does not show.
    for (const auto& r : m.ranking())
        out << QString("%1. %2 %3/%4 %5").arg(r.place).arg(QString::fromStdString(r.name)).arg(r.passes)
                   .arg(r.scenarios).arg(std::isnan(r.figure) ? QString("n/a") : QString::number(r.figure));
    return out;
}

// A figure that is not known. Check for it with std::isnan, since comparing with == is false even
// against itself.
const double kNone = std::nan("");

}  // namespace

// Lets QTest carry the runs through a data column to QFETCH. The macro specialises a Qt template,
// so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(std::vector<Run>)
Q_DECLARE_METATYPE(Verdict)

class ControllerMatrixTest : public QObject {
    Q_OBJECT
private slots:
    void ranks_data() {
        QTest::addColumn<std::vector<Run>>("runs");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QStringList>("ranking");
        const std::vector<Run> two = {
            {"a", "alice", Verdict::Pass, 0.9, 3}, {"a", "bob", Verdict::Pass, 0.95, 5},
            {"b", "alice", Verdict::Fail, 0.5, 3}, {"b", "bob", Verdict::Pass, 0.7, 5},
        };
        // Bob leads on passes although his figure is lower: (0.95 + 0.7) / 2 = 0.825 against 0.9.
        // Alice's 0.5 comes from a failed run and is left out of hers.
        QTest::newRow("passes first") << two << "on-sun" << QStringList{"1. bob 2/2 0.825", "2. alice 1/2 0.9"};
        // A crash early in a run leaves a fine figure behind, which must not win the tie.
        QTest::newRow("failed runs break no tie")
            << std::vector<Run>{{"a", "alice", Verdict::Pass, 0.5, 3}, {"a", "bob", Verdict::Pass, 0.8, 2},
                                {"b", "alice", Verdict::Fail, 1, 3}, {"b", "bob", Verdict::Fail, 0.1, 2},
                                {"c", "alice", Verdict::Timeout, 1, 3}, {"c", "bob", Verdict::Error, 0.1, 2}}
            << "on-sun" << QStringList{"1. bob 1/3 0.8", "2. alice 1/3 0.5"};
        // The same runs as in the next row, ranked by the other figure: 2 beats 3 here, 0.95 beats
        // 0.9 there. With either direction reversed, alice would come first.
        QTest::newRow("lower is better")
            << std::vector<Run>{{"a", "alice", Verdict::Pass, 0.9, 3}, {"a", "bob", Verdict::Pass, 0.95, 2}}
            << "error-median" << QStringList{"1. bob 1/1 2", "2. alice 1/1 3"};
        QTest::newRow("higher is better")
            << std::vector<Run>{{"a", "alice", Verdict::Pass, 0.9, 3}, {"a", "bob", Verdict::Pass, 0.95, 2}}
            << "on-sun" << QStringList{"1. bob 1/1 0.95", "2. alice 1/1 0.9"};
        // The expected failure adds to bob's passes but not to his figure: his 0.1 is ignored and
        // the figure is n/a.
        QTest::newRow("an expected failure counts as passed")
            << std::vector<Run>{{"a", "alice", Verdict::Fail, 0.9, 3}, {"a", "bob", Verdict::ExpectedFailure, 0.1, 2}}
            << "on-sun" << QStringList{"1. bob 1/1 n/a", "2. alice 0/1 n/a"};
        // Bob's unknown figure in "b" is skipped rather than spoiling the result, leaving 0.2 from
        // "a". Alice has no known figure at all, so she comes after him on equal passes.
        QTest::newRow("not known is last")
            << std::vector<Run>{{"a", "alice", Verdict::Pass, kNone, 3}, {"a", "bob", Verdict::Pass, 0.2, 2},
                                {"b", "alice", Verdict::Pass, kNone, 3}, {"b", "bob", Verdict::Pass, kNone, 2}}
            << "on-sun" << QStringList{"1. bob 2/2 0.2", "2. alice 2/2 n/a"};
        // After two controllers in place 1 the next is in place 3, not 2.
        QTest::newRow("ties share a place")
            << std::vector<Run>{{"a", "alice", Verdict::Pass, 0.9, 3}, {"a", "bob", Verdict::Fail, 0.9, 3},
                                {"a", "carol", Verdict::Pass, 0.9, 3}}
            << "on-sun" << QStringList{"1. alice 1/1 0.9", "1. carol 1/1 0.9", "3. bob 0/1 n/a"};
        QTest::newRow("a figure that ranks none")
            << std::vector<Run>{{"a", "alice", Verdict::Pass, 0.9, 3}, {"a", "bob", Verdict::Pass, 0.95, 2}}
            << "commands" << QStringList{"1. alice 1/1 1", "1. bob 1/1 1"};
    }
    void ranks() {
        QFETCH(std::vector<Run>, runs);
        QFETCH(QString, figure);
        QTEST(rankingText(ControllerMatrix(batchOf(runs, figure))), "ranking");
    }

    // Rows and columns in the order of the first runs, whatever order the runs ended in; a
    // scenario that did not run with a controller has an empty cell. Columns line up by
    // characters, whatever script a scenario's name is in.
    void placesEachRun() {
        // The third run belongs to the first row again, so it fills row 0, column 1 instead of
        // adding a row. No run pairs "a" with bob.
        const ControllerMatrix m(batchOf({{"über", "bob", Verdict::Pass, 0.5, 1},
                                          {"a", "alice", Verdict::Fail, 0.25, 1},
                                          {"über", "alice", Verdict::Error, kNone, 1}}));
        QCOMPARE(m.scenarios(), (std::vector<std::string>{"über", "a"}));
        QCOMPARE(m.controllers(), (std::vector<std::string>{"bob", "alice"}));
        QCOMPARE(m.cell(0, 1).verdict, Verdict::Error);
        QVERIFY(std::isnan(m.cell(0, 1).figure));
        // A failed run keeps its figure in the cell, though the printed table shows only its
        // verdict.
        QCOMPARE(m.cell(1, 1).figure, 0.25);
        QVERIFY(!m.cell(1, 0).ran);
        // Bob's total is 1/1, not 1/2, because a scenario he did not run is not held against him.
        // The "ü" takes two bytes in UTF-8, so padding by bytes would shift that row by one
        // column.
        const std::vector<std::string> expected{
            "verdicts and on-sun, by scenario and controller:",
            "  scenario  bob       alice",
            "  über      pass 0.5  error",
            "  a         -         fail",
            "controllers by scenarios passed, then on-sun (higher is better):",
            "  1. bob    1/1 passed  on-sun 0.5",
            "  2. alice  0/2 passed  on-sun n/a",
        };
        QCOMPARE(m.lines(), expected);
    }

    // A cell says why a run failed when its kind says more than its verdict.
    void cellSaysWhyARunFailed_data() {
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("crashed") << Verdict::Fail << "crashed (SIGFPE)" << "fail: crashed (SIGFPE)";
        QTest::newRow("behaviour") << Verdict::Fail << "behaviour" << "fail: behaviour";
        // A kind that equals the verdict's own word is not repeated after it.
        QTest::newRow("timeout") << Verdict::Timeout << "timeout" << "timeout";
        QTest::newRow("error") << Verdict::Error << "error" << "error";
        QTest::newRow("expected") << Verdict::ExpectedFailure << "exited (status 0)" << "expected-failure: exited (status 0)";
        QTest::newRow("passed") << Verdict::Pass << "" << "pass";
    }
    void cellSaysWhyARunFailed() {
        QFETCH(Verdict, verdict);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // Alice's run is given first, so it is both the front scenario changed below and cell (0,
        // 0).
        BatchResult batch = batchOf({{"a", "alice", verdict, 0.5, 1}, {"a", "bob", Verdict::Pass, 0.5, 1}});
        // The summary is rebuilt from a changed copy of its run. The lambda finishes reading the
        // old summary before the assignment replaces it, and the matrix is built only afterwards.
        batch.scenarios.front() = RepeatSummary([&] {
            ScenarioResult r = batch.scenarios.front().representative();
            r.failureKind = kind.toStdString();
            return std::vector<ScenarioResult>{r};
        }());
        const ControllerMatrix m(batch);
        QCOMPARE(QString::fromStdString(m.cell(0, 0).verdictText()), text);
    }

    // With --repeat a cell is the scenario's verdict over its runs and its figure's median.
    void repeatedRuns() {
        std::vector<ScenarioResult> runs;
        for (const double onSun : {0.2, 0.9, 0.4}) {
            ScenarioResult r = test::sample();
            // Only the 0.2 run fails; 0.9 and 0.4 pass.
            r.verdict = onSun > 0.3 ? Verdict::Pass : Verdict::Fail;
            r.figures = {{"on-sun", onSun}};
            runs.push_back(r);
        }
        BatchResult batch;
        batch.scenarios = {RepeatSummary(runs)};
        const ControllerMatrix m(batch);
        // One failed run of three is enough to fail the cell.
        QCOMPARE(m.cell(0, 0).verdict, Verdict::Fail);
        // The median is taken over all three runs, the failed one included: 0.2, 0.4, 0.9 gives
        // 0.4, whereas the passed runs alone would give 0.65.
        QCOMPARE(m.cell(0, 0).figure, 0.4);
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ControllerMatrixTest)
#include "test_controller_matrix.moc"
