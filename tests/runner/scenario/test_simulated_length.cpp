// The longest a scenario can last in its own time, which orders a batch's runs: every wait,
// timeout and duration counts, cycles at the speed in effect, and actions take no time.

#include <QtTest>

#include "runner/scenario/scenario_loader.h"
#include "runner/scenario/simulated_length.h"

using namespace tb::run;

// Checks the total that longestSimulatedSeconds works out for a loaded scenario. Each data row
// gives a start block, a block of steps and the seconds expected; the test joins the blocks into
// one YAML text, loads it and compares the result.
class SimulatedLengthTest : public QObject {
    Q_OBJECT
private slots:
    void addsUpTheSteps_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("steps");
        QTest::addColumn<double>("seconds");
        QTest::newRow("none") << QByteArray() << QByteArray("steps: []\n") << 0.0;
        // The timeout gives 60 s, the duration 20 s and the delay 0.5 s, so 80.5; the mark and the
        // plain expect add nothing.
        QTest::newRow("waits, timeouts, durations")
            << QByteArray() << QByteArray("steps:\n  - wait-until: {condition: \"error < 10\", timeout: 1min}\n"
                                          "  - mark: on\n  - expect-for: {condition: \"error < 15\", duration: 20s}\n"
                                          "  - expect: \"on-sun > 0.5\"\n  - delay: 500ms\n")
            << 80.5;
        QTest::newRow("cycles at the start-up speed") << QByteArray() << QByteArray("steps:\n  - delay: 100 cycles\n") << 6.0;
        // Each delay has to use the speed in effect when it is reached, 10 and then 80. At the
        // start-up speed of the row above, the same 200 cycles would take 12 s.
        QTest::newRow("cycles at the speed set") << QByteArray("start: {speed: 10}\n")
                                                 << QByteArray("steps:\n  - delay: 100 cycles\n  - speed: 80\n"
                                                               "  - delay: 100 cycles\n")
                                                 << 9.0;
    }
    void addsUpTheSteps() {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, steps);
        QFETCH(double, seconds);
        // Each block ends in a line feed so that the next key starts a line of its own; an empty
        // start leaves that key out.
        const Scenario s = loadScenarioText(("name: s\n" + start + steps).toStdString(), "s.yaml");
        QCOMPARE(longestSimulatedSeconds(s), seconds);
    }
};

QTEST_APPLESS_MAIN(SimulatedLengthTest)
#include "test_simulated_length.moc"
