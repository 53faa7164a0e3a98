// The tracker's two axes: steps, end lamps, home switches, dials, cabinet and arm.

#include <QtTest>
#include <cmath>

#include "support/fakes.h"
#include "world/world.h"

using namespace tb;
using tb::test::Bench;

namespace {
void stepsO(Bench& b, int n, std::int16_t dir) {
    for (int i = 0; i < n; ++i) MoveO(b.s, b.model, dir);
}
void stepsV(Bench& b, int n, std::int16_t dir) {
    for (int i = 0; i < n; ++i) MoveV(b.s, b.model, dir);
}
}  // namespace

class AxesTest : public QObject {
    Q_OBJECT
private slots:
    void startLayout() {
        Bench b;
        MoveO(b.s, b.model, 0);
        QCOMPARE(b[Testa(1)].left, 20.0);
        QCOMPARE(b[Testa(1)].top, 370.0);
        QCOMPARE(b[Id::AlmO].left, 52.0);
        QCOMPARE(b[Id::AlmO].top, 173.0);
        QCOMPARE(b[Id::AlmV].left, 50.0);
        QCOMPARE(b[Id::AlmV].top, 108.0);
        QCOMPARE(b[Braccio(0)].left, 52.0);
        QCOMPARE(b[Braccio(0)].top, 320.0);
        QCOMPARE(b[Braccio(0)].height, 50.0);
        QCOMPARE(b[Braccio(1)].left, 55.0);
        QCOMPARE(b[Braccio(1)].top, 320.0);
        QCOMPARE(b[Braccio(1)].height, 0.0);
        QCOMPARE(b.s.HeadX, 65.0);
        QCOMPARE(b.s.HeadY, 320.0);
        QCOMPARE(b[FcO(0)].back, colours::red);
        QCOMPARE(b[Ck(0)].value, 1);
    }

    // At an end a step changes no position and only sets that end's lamp (and switch) again.
    void stepAtAnEnd() {
        Bench b;
        MoveO(b.s, b.model, 0);
        b.model.setBack(FcO(0), colours::green);  // disturbed, to see it set again
        b.model.setValue(Ck(0), 0);
        MoveO(b.s, b.model, 0);
        QCOMPARE(b.s.PosO, 0.0);
        QCOMPARE(b.s.BaseX, 60.0);
        QCOMPARE(b[FcO(0)].back, colours::red);
        QCOMPARE(b[Ck(0)].value, 1);

        stepsV(b, 1400, -1);
        const double armH = b.s.ArmH;
        b.model.setBack(FcV(1), colours::green);
        MoveV(b.s, b.model, -1);
        QCOMPARE(b.s.PosV, 1400);
        QCOMPARE(b.s.ArmH, armH);
        QCOMPARE(b[FcV(1)].back, colours::red);
    }

    // Leaving one end and reaching the other in the same call sets both lamps.
    void bothLampsInOneCall_data() {
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("horizontal") << true;
        QTest::newRow("vertical") << false;
    }
    void bothLampsInOneCall() {
        QFETCH(bool, horizontal);
        Bench b;
        const int far = horizontal ? 2200 : 1400;
        const Id home = horizontal ? FcO(0) : FcV(0), end = horizontal ? FcO(1) : FcV(1);
        const Id homeSwitch = horizontal ? Ck(0) : Ck(1);
        auto step = [&](std::int16_t dir) { horizontal ? MoveO(b.s, b.model, dir) : MoveV(b.s, b.model, dir); };
        auto pos = [&] { return horizontal ? b.s.PosO : double(b.s.PosV); };
        for (int i = 0; i < far - 1; ++i) step(-1);
        QCOMPARE(b[end].back, colours::green);
        step(-1);  // far - 1 -> far
        QCOMPARE(pos(), double(far));
        QCOMPARE(b[home].back, colours::green);
        QCOMPARE(b[end].back, colours::red);
        for (int i = 0; i < far - 1; ++i) step(0);
        QCOMPARE(pos(), 1.0);
        QCOMPARE(b[homeSwitch].value, 0);
        step(0);  // 1 -> 0
        QCOMPARE(b[end].back, colours::green);
        QCOMPARE(b[home].back, colours::red);
        QCOMPARE(b[homeSwitch].value, 1);
    }

    void anyNonZeroDirectionIsAway_data() {
        QTest::addColumn<int>("direction");
        QTest::newRow("-1") << -1;
        QTest::newRow("1") << 1;
        QTest::newRow("-32768") << -32768;
    }
    void anyNonZeroDirectionIsAway() {
        QFETCH(int, direction);
        Bench b;
        MoveO(b.s, b.model, static_cast<std::int16_t>(direction));
        MoveV(b.s, b.model, static_cast<std::int16_t>(direction));
        QCOMPARE(b.s.PosO, 1.0);
        QCOMPARE(b.s.PosV, 1);
        QCOMPARE(b[Ck(0)].value, 0);
        QCOMPARE(b[Ck(1)].value, 0);
    }

    // BaseX and ArmH are running sums of 0.3 and 0.2.
    void runningSums() {
        Bench b;
        stepsO(b, 2200, -1);
        double expected = 60;
        for (int i = 0; i < 2200; ++i) expected += 0.3;
        QCOMPARE(b.s.BaseX, expected);
        QVERIFY(b.s.BaseX != 720.0);
        QVERIFY(qAbs(b.s.BaseX - 719.99999999998) < 1e-10);
        QCOMPARE(b[Testa(1)].left, expected - 40);
        QCOMPARE(b.s.HeadX, expected + 5);
    }

    // The lower arm grows up to 350 and the upper arm takes over beyond it.
    void armLimit() {
        Bench b;
        MoveO(b.s, b.model, 0);
        int steps = 0;
        while (b.s.ArmH < 350 - 1e-9) {
            MoveV(b.s, b.model, -1);
            ++steps;
        }
        // 600 steps of 0.2 from 230 land on 350 only within rounding; either branch gives ArmH.
        QCOMPARE(steps, 600);
        QCOMPARE(b.s.ArmLow, b.s.ArmH > 350 ? 350.0 : b.s.ArmH);
        QVERIFY(b[Braccio(1)].height < 1e-9);
        stepsV(b, 800, -1);
        QCOMPARE(b.s.ArmLow, 350.0);
        QCOMPARE(b[Braccio(0)].height, 170.0);
        QCOMPARE(b[Braccio(0)].top, 200.0);
        QCOMPARE(b[Braccio(1)].top, 550 - b.s.ArmH);
        QVERIFY(qAbs(b[Braccio(1)].height - 160) < 1e-9);
        QVERIFY(qAbs(b.s.HeadY - 40) < 1e-9);
    }

    void armAtExactly350() {
        Bench b;
        b.s.ArmH = 349.8;  // one step below: the step lands on 350.0 exactly
        b.s.PosV = 599;
        MoveV(b.s, b.model, -1);
        QCOMPARE(b.s.ArmH, 350.0);
        QCOMPARE(b.s.ArmLow, 350.0);
        QCOMPARE(b[Braccio(1)].height, 0.0);
    }

    // Ten steps turn a dot almost exactly once around; the other axis's dot stays put.
    void dials() {
        Bench b;
        MoveO(b.s, b.model, 0);
        const double left = b[Id::AlmO].left, top = b[Id::AlmO].top;
        const double vLeft = b[Id::AlmV].left, vTop = b[Id::AlmV].top;
        stepsO(b, 10, -1);
        QVERIFY(qAbs(b[Id::AlmO].left - left) < 12 * 0.0003);
        QVERIFY(qAbs(b[Id::AlmO].top - top) < 12 * 0.0003);
        QVERIFY(b[Id::AlmO].top != top);  // short of a full turn by about 0.0002 rad
        QCOMPARE(b[Id::AlmV].left, vLeft);
        QCOMPARE(b[Id::AlmV].top, vTop);

        stepsO(b, 1, -1);  // one step: 36 degrees clockwise on screen
        QVERIFY(qAbs(b[Id::AlmO].left - (40 + 12 * std::cos(11 * 3.1415 / 5))) < 1e-12);

        const double oLeft = b[Id::AlmO].left, cabinet = b[Testa(1)].left;
        MoveV(b.s, b.model, -1);
        QCOMPARE(b[Id::AlmO].left, oLeft);
        QCOMPARE(b[Testa(1)].left, cabinet);
        QVERIFY(qAbs(b[Id::AlmV].left - (40 + 10 * std::cos(3.1415 / 5))) < 1e-12);
    }
};

QTEST_APPLESS_MAIN(AxesTest)
#include "test_axes.moc"
