// A run's verdict from how it ended: which ending outweighs which, and what expect-failure turns
// each verdict into.

#include <QtTest>

#include "runner/run/verdict.h"

using namespace tb::run;
using V = ScenarioResult::Verdict;
using O = StepRunner::Outcome;

// Drives tb::run::judge through tables: every row describes how a run ended, and a test body packs
// it into a RunEnd and compares the verdict, message and failed step of the Judgement that comes
// back. One table covers runs without a run timeout, the other runs that reached it. Both enums
// must be declared as metatypes, at global scope and ahead of the class, because the tables store
// them in typed columns.
Q_DECLARE_METATYPE(V)
Q_DECLARE_METATYPE(O)

class VerdictTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before judge() and then runs judge() once per row. The values of a row
    // are matched to the columns by position, while QFETCH finds them by name and type, so a new
    // column needs a value at the same place in every row.
    void judge_data() {
        QTest::addColumn<bool>("interrupted");
        QTest::addColumn<O>("steps");
        QTest::addColumn<QString>("failure");  // outside the steps
        QTest::addColumn<bool>("expectFailure");
        QTest::addColumn<QString>("problem");  // of the run itself: its start settings, the gateway
        QTest::addColumn<QString>("lost");     // the run's own files that could not be written
        QTest::addColumn<V>("verdict");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("failedStep");
        // Must stay identical to the stepFailure text that judge() sets, since the message is
        // compared whole. The text counts steps from 1 and failedStep from 0, so step 3 here goes
        // with a 2 in the last column.
        const QString step = "step 3 (line 9): expect \"home-o\": does not hold";
        const QString closed = "the bench's window was closed before the scenario ended";
        const QString xpass = "passed, but the scenario is marked expect-failure";

        QTest::newRow("passed") << false << O::Passed << "" << false << "" << "" << V::Pass << "" << -1;
        QTest::newRow("step failed") << false << O::Failed << "" << false << "" << "" << V::Fail << step << 2;
        QTest::newRow("controller ended") << false << O::Running << "controller" << false << "" << "" << V::Fail << "controller" << -1;
        // Only the step's text is expected; the controller's failure is not appended to it.
        QTest::newRow("step failure outweighs others") << false << O::Failed << "controller" << false << "" << "" << V::Fail << step << 2;
        // Steps that all passed don't settle the verdict: a failure outside them still makes it
        // Fail, with -1 as no step is to blame.
        QTest::newRow("passed, controller failed after") << false << O::Passed << "controller" << false << "" << "" << V::Fail << "controller" << -1;
        // Steps still running with no failure, problem or signal to explain it is what gets read
        // as a closed window.
        QTest::newRow("window closed") << false << O::Running << "" << false << "" << "" << V::Error << closed << -1;
        QTest::newRow("interrupted") << true << O::Running << "" << false << "" << "" << V::Error << "interrupted" << -1;
        // The stop signal also clears the step: although the steps Failed at index 2, the expected
        // failedStep is -1 and the step's text is gone.
        QTest::newRow("interrupted outweighs a failure") << true << O::Failed << "x" << false << "" << "" << V::Error << "interrupted" << -1;
        QTest::newRow("interrupted outweighs a pass") << true << O::Passed << "" << false << "" << "" << V::Error << "interrupted" << -1;
        QTest::newRow("expected step failure") << false << O::Failed << "" << true << "" << "" << V::ExpectedFailure << step << 2;
        QTest::newRow("expected other failure") << false << O::Running << "controller" << true << "" << "" << V::ExpectedFailure
                                                << "controller" << -1;
        QTest::newRow("unexpected pass") << false << O::Passed << "" << true << "" << "" << V::UnexpectedPass << xpass << -1;
        QTest::newRow("expected failure, interrupted") << true << O::Failed << "" << true << "" << "" << V::Error << "interrupted" << -1;
        // A failure of the run itself says nothing of the controller: expect-failure never excuses it.
        QTest::newRow("gateway lost") << false << O::Passed << "" << false << "gateway" << "" << V::Fail << "gateway" << -1;
        // Both causes are kept, joined by "; " with the step first, and failedStep still points at
        // the step.
        QTest::newRow("expected failure, gateway lost") << false << O::Failed << "" << true << "gateway" << "" << V::Fail
                                                       << step + "; gateway" << 2;
        QTest::newRow("controller ended, gateway lost") << false << O::Running << "controller" << true << "gateway" << ""
                                                       << V::Fail << "controller; gateway" << -1;
        // The steps are still running here too, but the problem explains the end, so the
        // closed-window message must not appear.
        QTest::newRow("start setting refused") << false << O::Running << "" << true << "cloud" << "" << V::Fail << "cloud" << -1;
        // The problem replaces the unexpected-pass text instead of joining it, unlike a lost
        // trace, which is appended to that text.
        QTest::newRow("unexpected pass, gateway lost") << false << O::Passed << "" << true << "gateway" << "" << V::Fail << "gateway" << -1;
        QTest::newRow("interrupted, gateway lost") << true << O::Passed << "" << false << "gateway" << "" << V::Error << "interrupted" << -1;
        // A run whose own files could not be written is an error, never the controller's
        // failure: a pass, a failure, an expected one, all become errors that still say how the
        // run went.
        const QString trace = "the trace could not be written: trace.csv: No space left on device";
        QTest::newRow("passed, trace lost") << false << O::Passed << "" << false << "" << trace << V::Error << trace << -1;
        QTest::newRow("step failed, trace lost") << false << O::Failed << "" << false << "" << trace << V::Error
                                                 << step + "; " + trace << 2;
        QTest::newRow("controller ended, trace lost") << false << O::Running << "controller" << false << "" << trace
                                                     << V::Error << "controller; " + trace << -1;
        QTest::newRow("expected failure, trace lost") << false << O::Failed << "" << true << "" << trace << V::Error
                                                     << step + "; " + trace << 2;
        QTest::newRow("unexpected pass, trace lost") << false << O::Passed << "" << true << "" << trace << V::Error
                                                    << xpass + "; " + trace << -1;
        QTest::newRow("gateway lost, trace lost") << false << O::Passed << "" << false << "gateway" << trace << V::Error
                                                 << "gateway; " + trace << -1;
        // A lost file is reported even after a stop signal, whereas a gateway problem is left out
        // of an interrupted run's message.
        QTest::newRow("interrupted, trace lost") << true << O::Passed << "" << false << "" << trace << V::Error
                                                << "interrupted; " + trace << -1;
        // Marking the scenario expect-failure doesn't turn a closed window into an expected
        // failure, as nothing was shown to fail.
        QTest::newRow("expected failure, window closed") << false << O::Running << "" << true << "" << "" << V::Error << closed << -1;
    }
    void judge() {
        QFETCH(bool, interrupted);
        QFETCH(O, steps);
        QFETCH(QString, failure);
        QFETCH(bool, expectFailure);
        QFETCH(QString, problem);
        QFETCH(QString, lost);
        QFETCH(V, verdict);
        QFETCH(QString, message);
        QFETCH(int, failedStep);
        // Filled by position, so a reordered RunEnd field could swap two strings and still
        // compile. The last two values, empty and -1, mean that no run timeout was reached.
        RunEnd end{interrupted, steps, -1, {}, failure.toStdString(), expectFailure, problem.toStdString(), lost.toStdString(), {}, -1};
        // Only a failed step brings an index and a text; for Passed and Running they stay -1 and
        // empty.
        if (steps == O::Failed) {
            end.failedStep = 2;
            end.stepFailure = "step 3 (line 9): expect \"home-o\": does not hold";
        }
        // The qualified name is needed: inside this class a plain judge finds the test slot, which
        // takes no argument.
        const Judgement j = tb::run::judge(end);
        QCOMPARE(j.verdict, verdict);
        QCOMPARE(QString::fromStdString(j.message), message);
        QCOMPARE(j.failedStep, failedStep);
    }

    // A run ended at its run timeout has a verdict of its own, which expect-failure never turns
    // into an expected one and which keeps the step it was in; only a stop signal outweighs it.
    void timedOut_data() {
        QTest::addColumn<bool>("interrupted");
        QTest::addColumn<O>("steps");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("expectFailure");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<V>("verdict");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("failedStep");
        const QString late = "not finished within its run timeout of 60s of wall time";
        QTest::newRow("in a step") << false << O::Running << "" << false << "" << V::Timeout << late << 4;
        QTest::newRow("expected to fail") << false << O::Running << "" << true << "" << V::Timeout << late << 4;
        // The timeout outweighs the controller's failure and drops its text, while a refused start
        // setting is still appended.
        QTest::newRow("controller ended too") << false << O::Running << "controller" << false << "" << V::Timeout << late << 4;
        QTest::newRow("start setting refused too") << false << O::Running << "" << false << "cloud" << V::Timeout
                                                   << late + "; cloud" << 4;
        // The run was in step 4 when its time ran out, yet the signal wins and failedStep goes
        // back to -1.
        QTest::newRow("interrupted") << true << O::Running << "" << false << "" << V::Error << "interrupted" << -1;
    }
    void timedOut() {
        QFETCH(bool, interrupted);
        QFETCH(O, steps);
        QFETCH(QString, failure);
        QFETCH(bool, expectFailure);
        QFETCH(QString, problem);
        QFETCH(V, verdict);
        QFETCH(QString, message);
        QFETCH(int, failedStep);
        // Each row gets the same timeout text and step index 4, so rows differ only in what else
        // happened. The text must match the one in the table, and the empty value before it means
        // no file was lost.
        const RunEnd end{interrupted, steps, -1, {}, failure.toStdString(), expectFailure, problem.toStdString(), {},
                         "not finished within its run timeout of 60s of wall time", 4};
        const Judgement j = tb::run::judge(end);
        QCOMPARE(j.verdict, verdict);
        QCOMPARE(QString::fromStdString(j.message), message);
        QCOMPARE(j.failedStep, failedStep);
    }
};

// No application object is created; the tests only build values and call judge, with no event loop
// or window.
QTEST_APPLESS_MAIN(VerdictTest)
#include "test_verdict.moc"
