// The whole bench on Qt's event loop: its cycles run paced by the timer, and closing the window
// ends the loop at once without touching the exchange files again.

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/bench_app.h"
#include "support/fakes.h"
#include "ui/view/form_window.h"

using namespace tb;

class BenchAppTest : public QObject {
    Q_OBJECT
private slots:
    void runsUntilTheWindowCloses() {
        QTemporaryDir dir;
        BenchApp bench(dir.path());
        bench.model().setValue(Id::Vel, 10);
        QFile out(dir.filePath("out.txt"));

        QByteArray lastInputs;
        // A controller's command arrives while the loop runs, then the user closes the window
        // together with a second command that no cycle may read any more.
        QTimer::singleShot(300, [&] {
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("S=10\r\n");  // horizontal and vertical away from home
            out.close();
        });
        QTimer::singleShot(900, [&] {
            QFile inp(dir.filePath("inp.txt"));
            QVERIFY(inp.open(QIODevice::ReadOnly));
            lastInputs = inp.readAll();
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("S=0\r\n");
            out.close();
            bench.window().close();
        });
        bench.run();

        const State& s = bench.form().state();
        QVERIFY(!s.Running);
        QVERIFY(s.PosO > 0 && s.PosV > 0);  // the first command was read and obeyed
        QVERIFY(lastInputs.startsWith("INP PORT= 0\r\n"));
        QFile inp(dir.filePath("inp.txt"));
        QVERIFY(inp.open(QIODevice::ReadOnly));
        QCOMPARE(inp.readAll(), lastInputs);      // nothing written after the close
        QVERIFY(QFile::exists(out.fileName()));   // nor read or deleted
        QCOMPARE(bench.model()[Chk(1)].value, 1);
    }

    // On simulated time each cycle lasts the speed control's value and the sun ticks every
    // 100 ms of it, however long the cycles take on the wall clock: after 90 s at 60 ms a cycle
    // the sun stands where 900 of its ticks put it.
    void simulatedClockPacesTheSun() {
        test::RecordingLink link;
        BenchApp bench(link, BenchClock::Simulated);
        bench.form().prologue();
        constexpr int kCycles = 1500;
        for (int i = 0; i < kCycles; ++i) {
            bench.form().cycle();
            QVERIFY(bench.nextCycle());
        }
        QCOMPARE(bench.simulatedMs(), std::int64_t{kCycles} * 60);
        QCOMPARE(link.writes, kCycles);

        test::Bench reference;
        for (int i = 0; i < 900; ++i) reference.form.timerTick(TimerId::TimSun);
        QCOMPARE(bench.form().state().SunAng, reference.s.SunAng);
        QCOMPARE(bench.form().state().SunX, reference.s.SunX);
    }

    void wallClockHasNoSimulatedCycles() {
        test::RecordingLink link;
        BenchApp bench(link);
        QVERIFY(!bench.nextCycle());
        QCOMPARE(bench.simulatedMs(), std::int64_t{0});
    }
};

QTEST_MAIN(BenchAppTest)
#include "test_bench_app.moc"
