// The whole loop: the bench and an example controller, joined by nothing but the two exchange
// files, on either clock: the real bench, offscreen, in real time; and the bench's simulation core
// in lockstep, where each cycle waits for the controller's answer and the time is simulated. The
// test watches inp.txt alone, as a controller would, and asks the same of the controller in both.
//
// At start-up the sun stands above and to the right of the head, which is at home on both axes.
// The sensors only say which quadrant the sun lies in: left and right are raised only while the
// sun lies within 55 degrees of the horizontal on their side, top and bottom within 55 degrees of
// the vertical. Seen from afar the sun keeps to one side for many seconds, since the head moves
// a few pixels a second; only a head that is on the sun, within a few pixels of it, sees it on
// both sides of an axis within a few seconds. That is what "on the sun" means here.
//
// A controller that hunts a step either side of the sun makes the raised one of left and right
// change sides every cycle or two; one that waits for the sun makes it change every few seconds.
//
// The head climbs about three pixels a second at the bench's start-up pace, the sun about one;
// the head reaches it after a little under a minute, and some twenty seconds later the sun
// passes behind the cloud, where all four sensors read the same dimmed value.

#include <QtTest>

#include "exchange_dir.h"
#include "lockstep_bench.h"

Q_DECLARE_METATYPE(BenchClock)

namespace {

constexpr qint64 kBothSidesWithinMs = 5000;
constexpr qint64 kWatchOnTheSunMs = 20000;

// What inp.txt has shown so far.
struct Observations {
    bool horizontalLeftHome = false;
    bool verticalLeftHome = false;
    qint64 lastSeen[4] = {-1, -1, -1, -1};  // the sun seen left, right, below, above, at ms
    qint64 acquiredAt = -1;                 // first on the sun, ms
    qint64 lastAt = -1;
    int readingsSinceAcquired = 0, onTheSun = 0;
    int raisedSide = 0;  // -1 left, 1 right, 0 neither seen yet since acquisition
    int sideChanges = 0;
    bool shaded = false;
    bool stopped = false;  // the bench or the controller

    bool seenWithin(int side, qint64 now) const {
        return lastSeen[side] >= 0 && now - lastSeen[side] <= kBothSidesWithinMs;
    }
    void add(const SensorInputs& in, qint64 now) {
        horizontalLeftHome |= (in.port & 1) == 0;
        verticalLeftHome |= (in.port & 2) == 0;
        if (in.left == in.right && in.left == in.bottom && in.left == in.top) {
            // By day a clear sun gives 110 on an unraised sensor; the cloud dims all four alike.
            shaded |= in.left < 100;
            return;  // no direction
        }
        const int sides[4] = {in.left - in.right, in.right - in.left, in.bottom - in.top, in.top - in.bottom};
        for (int side = 0; side < 4; ++side)
            if (sides[side] > 0) lastSeen[side] = now;
        const bool onSun = (seenWithin(0, now) && seenWithin(1, now)) || (seenWithin(2, now) && seenWithin(3, now));
        if (acquiredAt < 0 && onSun && horizontalLeftHome && verticalLeftHome) acquiredAt = now;
        if (acquiredAt < 0) return;
        lastAt = now;
        ++readingsSinceAcquired;
        onTheSun += onSun;
        const int side = in.right > in.left ? 1 : in.left > in.right ? -1 : 0;
        if (side != 0 && raisedSide != 0 && side != raisedSide) ++sideChanges;
        if (side != 0) raisedSide = side;
    }
    bool watchedLongEnough() const { return acquiredAt >= 0 && lastAt - acquiredAt >= kWatchOnTheSunMs; }
    double onTheSunShare() const { return readingsSinceAcquired ? double(onTheSun) / readingsSinceAcquired : 0; }
    double sideChangesPerMinute() const {
        return lastAt > acquiredAt ? sideChanges * 60000.0 / double(lastAt - acquiredAt) : 0;
    }
    QByteArray summary() const {
        return QStringLiteral("left home: horizontal %1, vertical %2; on the sun after %3 s, then %4 % of %5 s, "
                              "left/right side changes %6 per minute; shaded %7")
            .arg(horizontalLeftHome)
            .arg(verticalLeftHome)
            .arg(acquiredAt / 1000.0)
            .arg(100 * onTheSunShare(), 0, 'f', 0)
            .arg((lastAt - acquiredAt) / 1000.0)
            .arg(sideChangesPerMinute(), 0, 'f', 0)
            .arg(shaded)
            .toLatin1();
    }
};

}  // namespace

class SunFollowingTest : public QObject {
    Q_OBJECT

private slots:
    void followerTakesTheHeadToTheSunAndKeepsItThere_data();
    void followerTakesTheHeadToTheSunAndKeepsItThere();

private:
    static void checkTheStart(const ExchangeDir&);
    static void watchTheRealBench(ExchangeDir&, const QStringList& follower, Observations&);
    static void watchInLockstep(ExchangeDir&, const QStringList& follower, Observations&);
};

void SunFollowingTest::followerTakesTheHeadToTheSunAndKeepsItThere_data() {
    QTest::addColumn<QStringList>("follower");
    QTest::addColumn<BenchClock>("clock");
    const QStringList cpp{QStringLiteral(SUN_FOLLOWER_EXE)};
    const QStringList python{QStandardPaths::findExecutable(QStringLiteral("python3")), QStringLiteral(SUN_FOLLOWER_PY)};
    // In real time a minute and more; the Python one would find the same there.
    QTest::newRow("C++, real time") << cpp << BenchClock::Real;
    QTest::newRow("C++, lockstep") << cpp << BenchClock::Lockstep;
    QTest::newRow("Python, lockstep") << python << BenchClock::Lockstep;
}

void SunFollowingTest::checkTheStart(const ExchangeDir& dir) {
    const auto first = dir.inputs();
    QVERIFY(first.has_value());
    QCOMPARE(first->port & 3, 3);  // both axes at home
    QVERIFY2(first->top > first->bottom, "the sun starts above the head");
}

// Until the head has been watched on the sun long enough, the cloud has come, or either program
// has stopped; the time is the wall clock's.
void SunFollowingTest::watchTheRealBench(ExchangeDir& dir, const QStringList& command, Observations& seen) {
    QProcess bench, follower;
    QVERIFY(dir.startBench(bench));
    QVERIFY(QTest::qWaitFor([&] { return dir.inputs().has_value(); }, 20000));
    checkTheStart(dir);
    if (QTest::currentTestFailed()) return stop(bench);
    dir.startFollower(follower, command);
    QElapsedTimer clock;
    clock.start();
    // What ended the wait shows in what was seen.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            if (const auto in = dir.inputs()) seen.add(*in, clock.elapsed());
            seen.stopped = bench.state() != QProcess::Running || follower.state() != QProcess::Running;
            return seen.watchedLongEnough() || seen.shaded || seen.stopped;
        },
        110000));
    stop(follower);
    stop(bench);
}

// The same in lockstep: each inp.txt is looked at once, and the time is the simulated one.
void SunFollowingTest::watchInLockstep(ExchangeDir& dir, const QStringList& command, Observations& seen) {
    LockstepBench bench(dir.path());
    bench.cycle();
    checkTheStart(dir);
    if (QTest::currentTestFailed()) return;
    QProcess follower;
    dir.startFollower(follower, command);
    const qint64 start = bench.simulatedMs();
    // Two simulated minutes, far more than the head needs.
    for (int cycle = 0; cycle < 2000 && !seen.watchedLongEnough() && !seen.shaded; ++cycle) {
        if (!dir.waitForOutput(10000)) {
            seen.stopped = true;  // no answer: the controller has stopped or hangs
            break;
        }
        bench.cycle();
        if (const auto in = dir.inputs()) seen.add(*in, bench.simulatedMs() - start);
    }
    stop(follower);
}

void SunFollowingTest::followerTakesTheHeadToTheSunAndKeepsItThere() {
    QFETCH(QStringList, follower);
    QFETCH(BenchClock, clock);
    if (follower.first().isEmpty()) QSKIP("python3 is not on PATH");
    ExchangeDir dir(clock);
    QVERIFY(dir.isValid());
    Observations seen;
    if (clock == BenchClock::Real)
        watchTheRealBench(dir, follower, seen);
    else
        watchInLockstep(dir, follower, seen);
    if (QTest::currentTestFailed()) return;

    QVERIFY2(!seen.stopped, "the bench or the controller stopped: " + seen.summary());
    QVERIFY2(seen.watchedLongEnough() || seen.shaded, "the head did not reach the sun in time: " + seen.summary());
    QVERIFY2(seen.acquiredAt >= 0, "the sun went behind the cloud before the head reached it: " + seen.summary());
    QVERIFY2(seen.readingsSinceAcquired >= 20, "too little seen before the cloud came: " + seen.summary());
    QVERIFY2(seen.onTheSunShare() >= 0.8, seen.summary());
    // Hunting reverses the head every cycle: at the start-up pace of 60 ms, a thousand side
    // changes a minute (600 and more seen). Following a sun that moves about a pixel a second
    // a step at a time changes the brighter side twice per step, at most about 400 a minute
    // (230 seen).
    QVERIFY2(seen.sideChangesPerMinute() < 450, seen.summary());
    qInfo("%s", seen.summary().constData());
}

QTEST_GUILESS_MAIN(SunFollowingTest)
#include "test_sun_following.moc"
