// Where the head can go, found from any position of its axes, and whether the sun lies within it.

#include <QtTest>

#include "runner/run/head_reach.h"
#include "world/limits.h"

using namespace tb;
using namespace tb::run;

namespace {

// The head at home stands at (65, 320); each step moves it as the axes do.
State headAt(double posO, int posV) {
    State s;
    s.PosO = posO;
    s.PosV = posV;
    s.HeadX = 65 + posO * kBaseXStep;
    s.HeadY = 320 - posV * kArmHStep;
    return s;
}

}  // namespace

class HeadReachTest : public QObject {
    Q_OBJECT
private slots:
    // The same rectangle wherever the axes stand.
    void sameFromAnyPosition_data() {
        QTest::addColumn<double>("posO");
        QTest::addColumn<int>("posV");
        QTest::newRow("home") << 0.0 << 0;
        QTest::newRow("middle") << 1100.0 << 700;
        QTest::newRow("far ends") << kPosOMax << int(kPosVMax);
    }
    void sameFromAnyPosition() {
        QFETCH(double, posO);
        QFETCH(int, posV);
        const HeadReach r = headReach(headAt(posO, posV));
        QCOMPARE(r.left, 65.0);
        QCOMPARE(r.right, 65 + kPosOMax * kBaseXStep);
        QCOMPARE(r.bottom, 320.0);
        QCOMPARE(r.top, 320 - kPosVMax * kArmHStep);
    }

    // The aim point (2 px left of the sun's centre, 4 up) against the rectangle, with a 10 px
    // tolerance: inside, just outside, beyond.
    void sunWithinReach_data() {
        QTest::addColumn<double>("sunX");
        QTest::addColumn<double>("sunY");
        QTest::addColumn<bool>("within");
        QTest::newRow("inside") << 300.0 << 200.0 << true;
        QTest::newRow("left of home, within tolerance") << 58.0 << 200.0 << true;
        QTest::newRow("left of home, at the tolerance") << 57.0 << 200.0 << false;
        QTest::newRow("above the highest") << 300.0 << 20.0 << false;
        QTest::newRow("below home, near") << 300.0 << 330.0 << true;
        QTest::newRow("beyond the far corner") << 740.0 << 30.0 << false;
    }
    void sunWithinReach() {
        QFETCH(double, sunX);
        QFETCH(double, sunY);
        QFETCH(bool, within);
        State s = headAt(500, 300);
        s.SunX = sunX;
        s.SunY = sunY;
        QCOMPARE(tb::run::sunWithinReach(s, 10), within);
    }
};

QTEST_APPLESS_MAIN(HeadReachTest)
#include "test_head_reach.moc"
