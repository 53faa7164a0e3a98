// The sun clicked by a step, on a real bench: the step after it looks at the sun where the
// clicks sent it, on either clock, never at the place it stood before its next tick.

#include <QTemporaryDir>
#include <QtTest>

#include "runner/run/scenario_run.h"
#include "runner/scenario/scenario_loader.h"

using namespace tb::run;

class SunStepTest : public QObject {
    Q_OBJECT
private slots:
    void stepAfterSunClicksSeesTheNewSun_data() {
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("passes");
        // At start the sun's centre is near x 107; five clicks of "+" take it past 220, one past 125.
        for (const char* clock : {"lockstep", "real"}) {
            QTest::addRow("%s: expect on the new sun", clock)
                << clock << "  - sun: +5\n  - expect: \"sun-x > 200\"\n" << true;
            QTest::addRow("%s: a wait true only on the old sun", clock)
                << clock << "  - sun: +5\n  - wait-until: {condition: \"sun-x < 150\", timeout: 20 cycles}\n" << false;
            QTest::addRow("%s: click SunPlus", clock)
                << clock << "  - click: SunPlus\n  - expect: \"sun-x > 120\"\n" << true;
            QTest::addRow("%s: sun back", clock)
                << clock << "  - sun: -1\n  - expect: \"sun-x < 100\"\n" << true;
        }
    }
    void stepAfterSunClicksSeesTheNewSun() {
        QFETCH(QString, clock);
        QFETCH(QString, steps);
        QFETCH(bool, passes);
        QTemporaryDir root;
        const Scenario scenario = loadScenarioText(
            ("name: sun step\nclock: " + clock + "\nstart: {speed: 10}\nsteps:\n" + steps).toStdString(),
            root.filePath("sun.yaml").toStdString());
        RunSettings settings;
        settings.outputDir = root.path();
        const ScenarioResult r = runScenario(scenario, settings);
        QVERIFY2((r.verdict == ScenarioResult::Verdict::Pass) == passes, r.message.c_str());
        if (!passes) QVERIFY2(QString::fromStdString(r.message).contains("not met within 20 cycles"), r.message.c_str());
    }
};

QTEST_MAIN(SunStepTest)
#include "test_sun_step.moc"
