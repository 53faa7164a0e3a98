// The output interlock between opposite commands of an axis, and the wind input.

#include <QtTest>

#include "file_bench.h"
#include "link/interlock.h"

using namespace tb;
using tb::test::FileBench;

Q_DECLARE_METATYPE(QList<int>)

class InterlockTest : public QObject {
    Q_OBJECT
private slots:
    // From every state before, one read sets each pair from its two bits: a single bit turns
    // its own toggle on; when both are set the higher toggle (away from home) wins.
    void pairOutcome_data() {
        QTest::addColumn<int>("before");  // bits of the four toggles before the read
        QTest::addColumn<int>("read");
        QTest::addColumn<QList<int>>("after");
        const QList<QList<int>> outcome = {{0, 0}, {1, 0}, {0, 1}, {0, 1}};
        for (int before : {0, 1, 2, 5, 10}) {
            for (int lower = 0; lower <= 1; ++lower)
                for (int higher = 0; higher <= 1; ++higher) {
                    const int bits = lower | higher << 1;
                    const QList<int> pair = outcome[bits];
                    QTest::addRow("before %d, horizontal %d%d", before, lower, higher)
                        << before << bits << QList<int>{pair[0], pair[1], 0, 0};
                    QTest::addRow("before %d, vertical %d%d", before, lower, higher)
                        << before << (bits << 2) << QList<int>{0, 0, pair[0], pair[1]};
                }
        }
    }
    void pairOutcome() {
        QFETCH(int, before);
        QFETCH(int, read);
        QFETCH(QList<int>, after);
        FileBench b;
        for (int k = 0; k < 4; ++k)
            if (before >> k & 1) b.model.click(Chk(k));
        b.writeOut("S=" + QByteArray::number(read));
        b.files.ReadOutputs(b.model);
        QCOMPARE(b.outToggles(), after);
        QVERIFY(!b.form.state().ClickBusy);
    }

    // The interlock acts only within a pair, and turning a toggle off changes nothing else.
    void userClicks() {
        FileBench b;
        b.model.click(Chk(0));
        b.model.click(Chk(3));
        QCOMPARE(b.outToggles(), (QList<int>{1, 0, 0, 1}));
        b.model.click(Chk(1));
        QCOMPARE(b.outToggles(), (QList<int>{0, 1, 0, 1}));
        b.model.click(Chk(2));
        QCOMPARE(b.outToggles(), (QList<int>{0, 1, 1, 0}));
        b.model.click(Chk(2));
        QCOMPARE(b.outToggles(), (QList<int>{0, 1, 0, 0}));
        b.form.cycle();
        QCOMPARE(b.form.state().PosO, 1.0);
        QCOMPARE(b.form.state().PosV, 0);
    }

    // A nested run finds the guard set and returns at once, leaving it set.
    void nestedRunReturnsAtOnce() {
        FileBench b;
        State& s = b.form.state();
        b.model.setValue(Chk(0), 1);
        s.ClickBusy = true;
        b.model.setValue(Chk(1), 1);  // its handler runs, and must not touch Chk(0)
        QCOMPARE(b.outToggles(), (QList<int>{1, 1, 0, 0}));
        QVERIFY(s.ClickBusy);
    }

    void windToggle() {
        FileBench b;
        b.model.click(Ck(2));
        QVERIFY(b.model.timer(TimerId::TimAnem).enabled);
        QCOMPARE(b.model[Id::Vento].back, colours::red);
        b.form.cycle();
        QVERIFY(b.inp().startsWith("INP PORT= 7"));
        b.form.timerTick(TimerId::TimAnem);
        b.model.click(Ck(2));
        QVERIFY(!b.model.timer(TimerId::TimAnem).enabled);
        QCOMPARE(b.model[Id::Vento].back, colours::green);
        QCOMPARE(b.form.state().AnemPhase, 2);  // the cups stop where they are
        b.form.cycle();
        QVERIFY(b.inp().startsWith("INP PORT= 3"));
    }

    // The home switches cannot be clicked; the spare input only changes its own look.
    void otherInputs() {
        FileBench b;
        b.model.click(Ck(0));
        b.model.click(Ck(1));
        QCOMPARE(b.model[Ck(0)].value, 1);
        QCOMPARE(b.model[Ck(1)].value, 1);
        b.form.state().ClickBusy = true;
        b.model.click(Ck(3));
        QCOMPARE(b.model[Ck(3)].value, 1);
        QVERIFY(b.form.state().ClickBusy);  // its handler leaves the guard alone
        QVERIFY(!b.model.timer(TimerId::TimAnem).enabled);
    }
};

QTEST_APPLESS_MAIN(InterlockTest)
#include "test_interlock.moc"
