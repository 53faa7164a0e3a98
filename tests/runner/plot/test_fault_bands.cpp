// The plot's fault bands from the faults active cycle by cycle: a band per fault from the time it
// began to act to the time it stopped, a replaced fault ending its band where the new one begins,
// and a band still open at the end reaching to the end of the plot.

#include <QtTest>
#include <cmath>

#include "runner/plot/fault_bands.h"

using namespace tb::run;

namespace {

Fault stuck(FaultTarget target, double value) { return {FaultKind::SensorStuck, target, value, 0}; }

// "1 s1=5 s3=0": from time 1 sensor 1 is stuck at 5 and sensor 3 at 0, nothing else.
ActiveFaults parse(const QString& update, double* time) {
    const QStringList words = update.split(' ', Qt::SkipEmptyParts);
    *time = words.value(0).toDouble();
    ActiveFaults active;
    for (const QString& w : words.mid(1)) {
        const FaultTarget target = sensorTarget(w.mid(1, 1).toInt());
        active[static_cast<std::size_t>(target)] = stuck(target, w.section('=', 1).toDouble());
    }
    return active;
}

QString text(const PlotBand& b) {
    return QStringLiteral("%1 %2-%3").arg(QString::fromStdString(b.label)).arg(b.from).arg(
        std::isinf(b.to) ? QStringLiteral("end") : QString::number(b.to));
}

}  // namespace

class FaultBandsTest : public QObject {
    Q_OBJECT
private slots:
    void bands_data() {
        QTest::addColumn<QStringList>("updates");
        QTest::addColumn<QStringList>("bands");
        QTest::newRow("none") << QStringList{"1", "2"} << QStringList{};
        QTest::newRow("applied and cleared") << QStringList{"1 s1=5", "3"} << QStringList{"sensor 1 stuck 5 1-3"};
        QTest::newRow("still active at the end") << QStringList{"2 s2=0"} << QStringList{"sensor 2 stuck 0 2-end"};
        QTest::newRow("unchanged keeps its band") << QStringList{"1 s1=5", "2 s1=5 s2=9", "4 s1=5"}
                                                  << QStringList{"sensor 2 stuck 9 2-4", "sensor 1 stuck 5 1-end"};
        QTest::newRow("replaced on its target") << QStringList{"1 s1=5", "2 s1=6", "3"}
                                                << QStringList{"sensor 1 stuck 5 1-2", "sensor 1 stuck 6 2-3"};
        QTest::newRow("two targets at once") << QStringList{"1 s1=5 s4=1", "2"}
                                             << QStringList{"sensor 1 stuck 5 1-2", "sensor 4 stuck 1 1-2"};
    }
    void bands() {
        QFETCH(QStringList, updates);
        QFETCH(QStringList, bands);
        PlotData plot(10);  // the acquired threshold: no band here depends on it
        FaultBands faultBands;
        for (const QString& u : updates) {
            double time = 0;
            const ActiveFaults active = parse(u, &time);
            faultBands.update(active, time, plot);
        }
        faultBands.finish(plot);
        QStringList drawn;
        for (const PlotBand& b : plot.faults()) drawn << text(b);
        QCOMPARE(drawn, bands);
    }
};

QTEST_APPLESS_MAIN(FaultBandsTest)
#include "test_fault_bands.moc"
