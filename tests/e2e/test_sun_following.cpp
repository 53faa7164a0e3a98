// The whole loop: the real bench, offscreen, and the example controller, joined by nothing but
// the two exchange files. The test watches inp.txt alone, as a controller would.
//
// At start-up the sun stands above and to the right of the head, which is at home on both axes.
// The sensors only say which quadrant the sun lies in, so the observable is which side reads
// higher. The left and right sensors are raised only while the sun lies within 55 degrees of
// the horizontal on their side; as the head starts left of and far below the sun, the left
// sensor can only come up once the head has climbed to the sun's height and come level with
// it. When the raised one of the two then keeps changing sides, the head is hunting to and fro
// across the sun's direction: it has reached the sun and stays on it.
//
// The head climbs about three pixels a second at the bench's start-up pace, the sun about one,
// and after a little more than a minute the sun passes behind the cloud; the head reaches it
// in well under that. Readings that are all equal and dimmed mean the cloud came first.

#include <QtTest>

#include "exchange_dir.h"

namespace {

// What inp.txt has shown so far.
struct Observations {
    bool horizontalLeftHome = false;
    bool verticalLeftHome = false;
    int raisedSide = 0;  // -1 left, 1 right, 0 neither seen yet
    int sideChanges = 0;
    bool shaded = false;

    void add(const SensorInputs& in) {
        horizontalLeftHome |= (in.port & 1) == 0;
        verticalLeftHome |= (in.port & 2) == 0;
        const int side = in.right > in.left ? 1 : in.left > in.right ? -1 : 0;
        if (side != 0 && raisedSide != 0 && side != raisedSide) ++sideChanges;
        if (side != 0) raisedSide = side;
        // By day a clear sun gives 110 on an unraised sensor; the cloud dims all four alike.
        shaded |= in.left == in.right && in.left == in.bottom && in.left == in.top && in.left < 100;
    }
    bool huntingAroundTheSun() const { return horizontalLeftHome && verticalLeftHome && sideChanges >= 6; }
    QByteArray summary() const {
        return QStringLiteral("left home: horizontal %1, vertical %2; left/right side changes %3; shaded %4")
            .arg(horizontalLeftHome)
            .arg(verticalLeftHome)
            .arg(sideChanges)
            .arg(shaded)
            .toLatin1();
    }
};

}  // namespace

class SunFollowingTest : public QObject {
    Q_OBJECT

private slots:
    void followerTakesTheHeadToTheSun();
};

void SunFollowingTest::followerTakesTheHeadToTheSun() {
    ExchangeDir dir;
    QVERIFY(dir.isValid());
    QProcess bench, follower;
    QVERIFY(dir.startBench(bench));
    QVERIFY(QTest::qWaitFor([&] { return dir.inputs().has_value(); }, 20000));
    const SensorInputs first = *dir.inputs();
    QCOMPARE(first.port & 3, 3);  // both axes at home
    QVERIFY2(first.top > first.bottom, "the sun starts above the head");

    dir.startFollower(follower);
    Observations seen;
    const bool settled = QTest::qWaitFor(
        [&] {
            if (const auto in = dir.inputs()) seen.add(*in);
            return seen.huntingAroundTheSun() || seen.shaded || bench.state() != QProcess::Running ||
                   follower.state() != QProcess::Running;
        },
        85000);

    QVERIFY2(settled, "the head did not reach the sun in time: " + seen.summary());
    QCOMPARE(bench.state(), QProcess::Running);
    QCOMPARE(follower.state(), QProcess::Running);
    QVERIFY2(!seen.shaded || seen.huntingAroundTheSun(), "the sun went behind the cloud before the head reached it: " + seen.summary());
    QVERIFY2(seen.huntingAroundTheSun(), seen.summary());
    stop(follower);
    stop(bench);
}

QTEST_GUILESS_MAIN(SunFollowingTest)
#include "test_sun_following.moc"
