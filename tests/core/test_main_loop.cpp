// Start-up, the order of one cycle, the wait and shutdown of the window object.

#include <QtTest>

#include "support/fakes.h"
#include "world/world.h"

using namespace tb;
using tb::test::Bench;

class MainLoopTest : public QObject {
    Q_OBJECT
private slots:
    void startUpState() {
        Bench b;
        QCOMPARE(b.s.BaseX, 60.0);
        QCOMPARE(b.s.BaseY, 550.0);
        QCOMPARE(b.s.HeadX, 100.0);
        QCOMPARE(b.s.HeadY, 100.0);
        QCOMPARE(b.s.ArmH, 230.0);
        QCOMPARE(b.s.ArmLow, 230.0);
        QVERIFY(b.s.Running);
        QVERIFY(!b.s.Waiting);
        QVERIFY(qAbs(b.s.SunAng - 2.5129) < 1e-12);  // one sun tick already run
        QCOMPARE(b.s.SunY, 194);
        QCOMPARE(b[Id::PTxt].caption, std::string("good morning"));
        QCOMPARE(b[Id::Vel].value, 60);
        QCOMPARE(b[Testa(1)].left, 20.0);
        QCOMPARE(b[Testa(1)].top, 370.0);
        for (int n = 1; n <= 4; ++n) QCOMPARE(b[FT(n)].back, colours::red);

        b.form.prologue();
        QCOMPARE(b.s.HeadX, 65.0);
        QCOMPARE(b.s.HeadY, 320.0);
        QCOMPARE(b.s.CloudX, 193.0);
        QCOMPARE(b.s.CloudY, 100);
        QCOMPARE(b[Ck(2)].value, 0);
        QVERIFY(!b.model.timer(TimerId::TimAnem).enabled);
        QCOMPARE(b[Id::Vento].back, colours::green);
        QVERIFY(!b.s.ClickBusy);
        QCOMPARE(b[Ck(0)].value, 1);
        QCOMPARE(b[Ck(1)].value, 1);
        for (int n = 1; n <= 4; ++n) QCOMPARE(b[FT(n)].back, colours::red);
    }

    // What each step sees shows the order: the outputs are read first, the axes step before
    // the head is placed, the anemometer follows, the inputs are written next, and only then
    // is the pacing timer set from the speed control.
    void orderOfOneCycle() {
        Bench b;
        b.form.prologue();
        bool readFirst = false, writtenAfterAll = false;
        b.link.onRead = [&](ElementModel& m) {
            readFirst = m[Id::Sun].left == 176 && m[Testa(0)].left == 448 && m[Id::Asta].x1 == 480;
            m.setValue(Chk(1), 1);  // the controller asks for one step away from home
        };
        b.link.onWrite = [&](const ElementModel& m) {
            writtenAfterAll = m[Ck(0)].value == 0                                  // the axis left home
                              && m[Testa(0)].left == double(float(65.3 - 29))      // head at the new place
                              && m[Id::Asta].x1 == 60.3 + 80                       // anemometer beside it
                              && m[CAD(0)].value == 132                            // sensors read there
                              && m[Id::Sun].left == b.s.SunX - 28.5                // the sun placed
                              && m.timer(TimerId::Tim).interval == 100;            // pace not yet set
        };
        b.form.cycle();
        QVERIFY(readFirst);
        QVERIFY(writtenAfterAll);
        QCOMPARE(b.model.timer(TimerId::Tim).interval, 60);
        QCOMPARE(b[Id::Sun].top, double(b.s.SunY - 28.5f));
        QCOMPARE(b.s.PosO, 1.0);
    }

    // The axis steps read each OUT toggle in turn; opposite toggles of an axis both step.
    void axisStepsPerToggle() {
        Bench b;
        b.form.prologue();
        b.model.click(Chk(1));
        b.model.click(Chk(3));
        b.form.cycle();
        b.form.cycle();
        QCOMPARE(b.s.PosO, 2.0);
        QCOMPARE(b.s.PosV, 2);
        b.model.click(Chk(0));  // the interlock turns Chk(1) off
        b.form.cycle();
        QCOMPARE(b.s.PosO, 1.0);
        QCOMPARE(b.s.PosV, 3);
    }

    // A fractional HeadY is rounded before the head is placed; HeadX keeps its fraction.
    void headRounding_data() {
        QTest::addColumn<double>("headY");
        QTest::addColumn<double>("top");
        QTest::newRow("319.6") << 319.6 << 291.0;
        QTest::newRow("319.4") << 319.4 << 290.0;
        QTest::newRow("320.5 tie to even") << 320.5 << 291.0;
    }
    void headRounding() {
        QFETCH(double, headY);
        QFETCH(double, top);
        Bench b;
        b.form.prologue();
        b.s.HeadX = 65.3;
        b.s.HeadY = headY;
        b.form.cycle();
        QCOMPARE(b[Testa(0)].top, top);
        QCOMPARE(b[Testa(0)].left, double(float(65.3 - 29)));
    }

    // The wait processes every event until the pacing tick; then the next cycle runs.
    void waitEndsAtTheTick() {
        Bench b;
        int handled = 0;
        b.pump.events = {[&] { ++handled; }, [&] { ++handled; }, [&] { b.form.Tim_Timer(); }};
        b.form.prologue();
        b.form.waitForTick();
        QCOMPARE(handled, 2);
        QVERIFY(!b.s.Waiting);
    }

    // Closing during a wait ends the loop: no further cycle reads, deletes or writes.
    void shutdownDuringWait() {
        Bench b;
        int cyclesBeforeClose = 0;
        b.pump.tick = [&] {
            if (++cyclesBeforeClose == 3) b.form.Form_Unload();
            else b.form.Tim_Timer();
        };
        b.form.Form_Activate();
        QCOMPARE(b.link.reads, 3);
        QCOMPARE(b.link.writes, 3);
        QVERIFY(!b.s.Running);
        QVERIFY(!b.s.Waiting);
    }

    // Moving the speed control during a wait takes effect when the next cycle sets the timer.
    void speedTakesEffectNextCycle() {
        Bench b;
        b.form.prologue();
        b.form.cycle();
        b.model.setValue(Id::Vel, 10);
        QCOMPARE(b.model.timer(TimerId::Tim).interval, 60);
        b.form.cycle();
        QCOMPARE(b.model.timer(TimerId::Tim).interval, 10);
    }

    // A bar moved by hand is overwritten before the inputs are written.
    void barSetByHandIsOverwritten() {
        Bench b;
        b.form.prologue();
        b.form.cycle();
        b.model.setValue(CAD(0), 200);
        int written = -1;
        b.link.onWrite = [&](const ElementModel& m) { written = m[CAD(0)].value; };
        b.form.cycle();
        QCOMPARE(written, 132);
    }
};

QTEST_APPLESS_MAIN(MainLoopTest)
#include "test_main_loop.moc"
