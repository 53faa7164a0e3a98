// The timers on simulated time: which ticks run, at which millisecond, in which order.

#include <QtTest>
#include <string>

#include "app/simulated_timers.h"

using namespace tb;

namespace {

const char* nameOf(TimerId t) {
    switch (t) {
        case TimerId::TimSun: return "sun";
        case TimerId::TimAnem: return "anem";
        case TimerId::Tim: return "cycle";
        case TimerId::Count: break;
    }
    return "?";
}

// The model's timers as the bench sets them: the sun every 100 ms, the anemometer every 5 ms
// while the wind is on, the pace at the speed control's value.
struct Clock {
    ElementModel model;
    std::string ticks;
    std::function<void(TimerId)> onTick;
    SimulatedTimers timers{model, [this](TimerId t) {
                               ticks += std::string(ticks.empty() ? "" : " ") + nameOf(t) + "@" +
                                        std::to_string(timers.now());
                               if (onTick) onTick(t);
                           }};
    Clock(int pace, bool wind) {
        model.setTimerInterval(TimerId::TimSun, 100);
        model.setTimerEnabled(TimerId::TimSun, true);
        model.setTimerInterval(TimerId::TimAnem, 5);
        model.setTimerEnabled(TimerId::TimAnem, wind);
        model.setTimerInterval(TimerId::Tim, pace);
        model.setTimerEnabled(TimerId::Tim, true);
    }
    void cycles(int n) {
        for (int i = 0; i < n; ++i) QVERIFY(timers.runUntilTick(TimerId::Tim));
    }
};

}  // namespace

class SimulatedTimersTest : public QObject {
    Q_OBJECT
private slots:
    void ticksInTimeOrder_data() {
        QTest::addColumn<int>("pace");
        QTest::addColumn<bool>("wind");
        QTest::addColumn<int>("cycles");
        QTest::addColumn<QString>("ticks");
        QTest::newRow("pace 60") << 60 << false << 4 << "cycle@60 sun@100 cycle@120 cycle@180 sun@200 cycle@240";
        // At the same millisecond the sun ticks before the cycle begins.
        QTest::newRow("pace 50, tie") << 50 << false << 2 << "cycle@50 sun@100 cycle@100";
        QTest::newRow("pace 10, wind") << 10 << true << 2 << "anem@5 anem@10 cycle@10 anem@15 anem@20 cycle@20";
    }
    void ticksInTimeOrder() {
        QFETCH(int, pace);
        QFETCH(bool, wind);
        QFETCH(int, cycles);
        QFETCH(QString, ticks);
        Clock clock(pace, wind);
        clock.cycles(cycles);
        QCOMPARE(QString::fromStdString(clock.ticks), ticks);
    }

    // A new interval counts from the moment it is set, as the window's timers do; so does a
    // timer switched on.
    void changesCountFromTheirMoment() {
        Clock clock(60, false);
        clock.cycles(1);
        clock.model.setTimerInterval(TimerId::Tim, 10);
        clock.model.setTimerEnabled(TimerId::TimAnem, true);
        clock.cycles(1);
        QCOMPARE(QString::fromStdString(clock.ticks), "cycle@60 anem@65 anem@70 cycle@70");
    }

    // A tick that switches a timer off stops it at once; a stopped pace moves nothing.
    void stoppedTimers() {
        Clock clock(60, true);
        clock.onTick = [&](TimerId t) {
            if (t == TimerId::TimAnem) clock.model.setTimerEnabled(TimerId::TimAnem, false);
        };
        clock.cycles(1);
        QCOMPARE(QString::fromStdString(clock.ticks), "anem@5 cycle@60");
        clock.model.setTimerEnabled(TimerId::Tim, false);
        QVERIFY(!clock.timers.runUntilTick(TimerId::Tim));
        QCOMPARE(clock.timers.now(), 60);
    }

    // Over a whole day at the fastest pace the sun ticks exactly once every 100 ms.
    void longRunsKeepCount() {
        Clock clock(10, false);
        int sunTicks = 0;
        clock.onTick = [&](TimerId t) { sunTicks += t == TimerId::TimSun; };
        for (int i = 0; i < 210000; ++i) clock.timers.runUntilTick(TimerId::Tim);
        QCOMPARE(clock.timers.now(), 2100000);
        QCOMPARE(sunTicks, 21000);
    }
};

QTEST_GUILESS_MAIN(SimulatedTimersTest)
#include "test_simulated_timers.moc"
