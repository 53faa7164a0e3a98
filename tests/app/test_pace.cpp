// The pace of the bench on Qt's real event loop: the speed control sets the cycle period, also
// when it is changed while the pacing timer runs. Bounds are wide, so a loaded machine passes,
// but a pace stuck at another period fails.

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <vector>

#include "app/bench_app.h"
#include "ui/view/form_window.h"

using namespace tb;

namespace {

// The real exchange files, with the moment of every cycle's write noted.
struct TimedLink final : ControllerLink {
    explicit TimedLink(const QString& dir) : files(dir.toStdString()) { clock.start(); }
    bool ReadOutputs(ElementModel& m) override { return files.ReadOutputs(m); }
    void WriteInputs(const ElementModel& m) override {
        files.WriteInputs(m);
        writesAtMs.push_back(clock.elapsed());
    }
    long cyclesBetween(qint64 fromMs, qint64 toMs) const {
        return std::count_if(writesAtMs.begin(), writesAtMs.end(), [&](qint64 t) { return t >= fromMs && t < toMs; });
    }
    ExchangeFiles files;
    QElapsedTimer clock;
    std::vector<qint64> writesAtMs;
};

}  // namespace

class PaceTest : public QObject {
    Q_OBJECT
private slots:
    void cyclesFollowTheSpeedControl_data() {
        QTest::addColumn<int>("startVel");   // as the user sets it before the first cycle
        QTest::addColumn<int>("changeTo");   // set while the timer runs (0: no change)
        QTest::addColumn<int>("windowMs");   // cycles counted over this long, once settled
        QTest::addColumn<int>("atLeast");
        QTest::addColumn<int>("atMost");
        // 10 ms: about 50 cycles in half a second; stuck at 60 ms it would be about 8.
        QTest::newRow("10 ms") << 10 << 0 << 500 << 30 << 75;
        // 60 ms: about 20 cycles in 1.2 s; stuck at 100 ms 12, at 10 ms 120.
        QTest::newRow("60 ms") << 60 << 0 << 1200 << 15 << 30;
        // From 60 ms to 10 ms while running: the new interval must be taken up.
        QTest::newRow("60 then 10 ms") << 60 << 10 << 500 << 30 << 75;
        QTest::newRow("10 then 60 ms") << 10 << 60 << 1200 << 15 << 30;
    }
    void cyclesFollowTheSpeedControl() {
        QFETCH(int, startVel);
        QFETCH(int, changeTo);
        QFETCH(int, windowMs);
        QFETCH(int, atLeast);
        QFETCH(int, atMost);
        QTemporaryDir dir;
        TimedLink link(dir.path());
        BenchApp bench(link);
        bench.model().setValue(Id::Vel, startVel);

        const int changeAtMs = changeTo ? 400 : 0;
        if (changeTo) QTimer::singleShot(changeAtMs, [&] { bench.model().setValue(Id::Vel, changeTo); });
        // Two periods after the change for the new pace to settle.
        const int fromMs = changeAtMs + 200;
        QTimer::singleShot(fromMs + windowMs, [&] { bench.window().close(); });
        bench.run();

        const long cycles = link.cyclesBetween(fromMs, fromMs + windowMs);
        QVERIFY2(cycles >= atLeast && cycles <= atMost,
                 qPrintable(QStringLiteral("%1 cycles in %2 ms").arg(cycles).arg(windowMs)));
    }
};

QTEST_MAIN(PaceTest)
#include "test_pace.moc"
