// A scenario run whose controller speaks Modbus: the runner starts the real gateway on a free
// port (over TCP) or on a pty pair of its own (over RTU), examples/modbus_follower.py finds the
// sun through it, and in lockstep the run gives the
// same trace every time, since each inp.txt is answered with the decision on that file. Nothing
// of a run is left running afterwards, however it ended.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kRunWithinMs = 120000;

// A short morning: found and held, with the follower scanning every millisecond so that the
// run is quick.
constexpr char kScenario[] = R"(name: modbus morning
controller: PYTHON FOLLOWER LINE --scan-ms 1
link: LINK
clock: lockstep
start:
  speed: 10
  cloud: {x: 860, y: 200}
steps:
  - wait-until: {condition: "error < 10", timeout: 60s}
  - expect-for: {condition: "error < 15", duration: 5s}
  - expect: "unanswered == 0"
)";

QString pythonWithPymodbus() {
    for (const QString& python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.start(python, {"-c", "import pymodbus.client"});
        if (probe.waitForFinished(10000) && probe.exitCode() == 0) return python;
    }
    return {};
}

// The processes whose command line names `text`.
QStringList processesNaming(const QString& text) {
    QStringList found;
    QDirIterator it("/proc", {}, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile cmdline(it.next() + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().replace('\0', ' ').contains(text.toUtf8()))
            found << it.fileName();
    }
    return found;
}

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ModbusScenarioTest : public QObject {
    Q_OBJECT
private slots:
    void followsThroughTheGateway_data() {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QByteArray>("line");  // the follower's way to the gateway
        QTest::addColumn<QByteArray>("serving");
        QTest::addColumn<QByteArray>("connected");
        QTest::newRow("Modbus TCP") << QByteArray("modbus") << QByteArray("--port {port}")
                                    << QByteArray("tracker-bench-modbus: listening on 127.0.0.1:")
                                    << QByteArray("modbus_follower.py: connected to 127.0.0.1:");
        // A pty takes no parity: none at both ends.
        QTest::newRow("Modbus RTU") << QByteArray("modbus-rtu") << QByteArray("--rtu {tty} --parity none")
                                    << QByteArray("tracker-bench-modbus: serving unit 1 on /dev/pts/")
                                    << QByteArray("modbus_follower.py: connected to /dev/pts/");
    }
    void followsThroughTheGateway() {
        QFETCH(QByteArray, link);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, serving);
        QFETCH(QByteArray, connected);
        const QString python = pythonWithPymodbus();
        if (python.isEmpty()) QSKIP("pymodbus is not installed");
        if (link == "modbus-rtu" && QStandardPaths::findExecutable("socat").isEmpty())
            QSKIP("socat is not installed: no pty pair for the RTU link");
        QTemporaryDir dir;
        QFile scenario(dir.filePath("modbus.yaml"));
        QVERIFY(scenario.open(QIODevice::WriteOnly));
        scenario.write(QByteArray(kScenario)
                           .replace("PYTHON", python.toUtf8())
                           .replace("FOLLOWER", MODBUS_FOLLOWER_PY)
                           .replace("LINE", line)
                           .replace("LINK", link));
        scenario.close();

        QByteArray traces[2];
        for (int run = 0; run < 2; ++run) {
            const QString out = dir.filePath(QString("out-%1").arg(run));
            const QString exchange = dir.filePath(QString("exchange-%1").arg(run));
            QProcess runner;
            runner.setProcessChannelMode(QProcess::MergedChannels);
            runner.start(TRACKER_BENCH_RUN_EXE, {"--out", out, "--dir", exchange, scenario.fileName()});
            QVERIFY(runner.waitForFinished(kRunWithinMs));
            QVERIFY2(runner.exitCode() == 0, runner.readAll().constData());

            const QByteArray log = fileText(out + "/modbus-morning/controller.log");
            QVERIFY2(log.contains(serving), log.constData());
            QVERIFY2(log.contains(connected), log.constData());
            QVERIFY2(!log.contains("127.0.0.1:5020"), log.constData());  // a free port, not the default
            QCOMPARE(processesNaming(exchange), QStringList());
            traces[run] = QCryptographicHash::hash(fileText(out + "/modbus-morning/trace.csv"), QCryptographicHash::Sha256);
        }
        QCOMPARE(traces[1], traces[0]);
    }

    // A controller that ends at once fails the scenario; the gateway it was to talk to goes too.
    void failedRunLeavesNothing() {
        QTemporaryDir dir;
        QFile scenario(dir.filePath("early.yaml"));
        QVERIFY(scenario.open(QIODevice::WriteOnly));
        scenario.write("name: early\ncontroller: sh -c 'exit 3' {port}\nlink: modbus\nsteps:\n  - delay: 10s\n");
        scenario.close();
        const QString exchange = dir.filePath("exchange");
        QProcess runner;
        runner.setProcessChannelMode(QProcess::MergedChannels);
        runner.start(TRACKER_BENCH_RUN_EXE, {"--out", dir.filePath("out"), "--dir", exchange, scenario.fileName()});
        QVERIFY(runner.waitForFinished(kRunWithinMs));
        const QByteArray said = runner.readAll();
        QCOMPARE(runner.exitCode(), 1);
        QVERIFY2(said.contains("the controller ended before the scenario did (exit status 3)"), said.constData());
        QVERIFY2(said.contains("tracker-bench-modbus: listening on"), said.constData());
        QCOMPARE(processesNaming(exchange), QStringList());
    }
};

QTEST_GUILESS_MAIN(ModbusScenarioTest)
#include "test_modbus_scenario.moc"
