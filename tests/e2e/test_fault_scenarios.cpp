// The fault scenarios a real tracker meets that need a careful controller: all four sensors noisy,
// a home switch stuck open in a stow, a sensor frozen at a value light gives. In lockstep each
// reference controller passes each and its log says what it found; a naive controller (each axis
// toward its brighter sensor, and home in wind until the switches close) fails each, so each
// scenario catches the fault it is written for.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kRunsWithinMs = 240000;

struct FaultScenario {
    const char* file;       // under scenarios/faults/
    const char* folder;     // the run's folder under --out
    const char* logSays;    // what a careful controller's log says of the fault
};

constexpr FaultScenario kScenarios[] = {
    {"noisy-sensors.yaml", "all-four-sensors-noisy", nullptr},
    {"stuck-open-home-switch.yaml", "vertical-home-switch-stuck-open-in-a-stow",
     "vertical axis driven home for 1500 cycles with nothing of its own changing: at home although its switch says not"},
    {"frozen-sensor.yaml", "top-sensor-frozen-at-a-value-it-gives",
     "sensor 4 stuck at 132 while its partner changes: left out until it changes"},
};

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class FaultScenariosTest : public QObject {
    Q_OBJECT
private slots:
    void verdictsAndLogs_data() {
        QTest::addColumn<QString>("controller");
        QTest::addColumn<bool>("careful");  // passes every scenario and says what it found
        QTest::newRow("C++ reference") << QString("'%1' {dir}").arg(SUN_FOLLOWER_EXE) << true;
        QTest::newRow("Python reference") << QString("python3 '%1' {dir}").arg(SUN_FOLLOWER_PY) << true;
        QTest::newRow("naive") << QString("python3 '%1' {dir}").arg(NAIVE_FOLLOWER_PY) << false;
    }

    void verdictsAndLogs() {
        QFETCH(QString, controller);
        QFETCH(bool, careful);
        QTemporaryDir dir;
        QStringList arguments{"--clock", "lockstep", "--jobs", "3", "--controller", controller, "--out", dir.path()};
        for (const FaultScenario& scenario : kScenarios) arguments << QString(SCENARIOS_DIR "/faults/") + scenario.file;
        QProcess runner;
        runner.setProcessChannelMode(QProcess::MergedChannels);
        runner.start(TRACKER_BENCH_RUN_EXE, arguments);
        QVERIFY(runner.waitForFinished(kRunsWithinMs));
        const QByteArray said = runner.readAll();
        QVERIFY2(runner.exitCode() == (careful ? 0 : 1), said.constData());

        QHash<QString, QString> verdicts;
        const QJsonObject results = QJsonDocument::fromJson(fileText(dir.filePath("results.json"))).object();
        for (const QJsonValue& scenario : results["scenarios"].toArray())
            verdicts[QFileInfo(scenario["file"].toString()).fileName()] = scenario["verdict"].toString();
        for (const FaultScenario& scenario : kScenarios) {
            QCOMPARE(verdicts.value(scenario.file), careful ? QString("pass") : QString("fail"));
            if (!careful || !scenario.logSays) continue;
            const QByteArray log = fileText(QDir(dir.path()).filePath(QString(scenario.folder) + "/controller.log"));
            QVERIFY2(log.contains(scenario.logSays), log.constData());
        }
    }
};

QTEST_GUILESS_MAIN(FaultScenariosTest)
#include "test_fault_scenarios.moc"
