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
// When the board's line comes, after the run has started: a pause, not a measure of anything.
constexpr int kPlugInAfterMs = 500;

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

    // --rtu-device: the controller is a board on a serial port, which the run waits for and
    // starts no program for. The board here is the follower on the far end of a pty pair that
    // comes only after the run has started, as a board is plugged in.
    void aBoardOnASerialPort() {
        const QString python = pythonWithPymodbus();
        if (python.isEmpty()) QSKIP("pymodbus is not installed");
        const QString socat = QStandardPaths::findExecutable("socat");
        if (socat.isEmpty()) QSKIP("socat is not installed: no pty pair to stand for the board's line");
        QTemporaryDir dir;
        QFile scenario(dir.filePath("board.yaml"));
        QVERIFY(scenario.open(QIODevice::WriteOnly));
        // The scenario's own controller is not run: a board is.
        scenario.write(QByteArray(kScenario)
                           .replace("PYTHON FOLLOWER LINE", "/nonexistent/never-run {tty}")
                           .replace("LINK", "modbus-rtu")
                           .replace("controller: /nonexistent/never-run {tty}", "controller: sh -c 'exit 3' {tty}"));
        scenario.close();
        const QString device = dir.filePath("ttyUSB0");
        const QString boardEnd = dir.filePath("board-end");
        const QString out = dir.filePath("out");
        QProcess runner;
        runner.setProcessChannelMode(QProcess::MergedChannels);
        runner.start(TRACKER_BENCH_RUN_EXE, {"--out", out, "--rtu-device", device, scenario.fileName()});
        QVERIFY(runner.waitForStarted(kRunWithinMs));
        QTest::qWait(kPlugInAfterMs);
        QProcess line;
        line.start(socat, {"pty,raw,echo=0,link=" + device, "pty,raw,echo=0,link=" + boardEnd});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(boardEnd), kRunWithinMs);
        QProcess board;  // a pty takes no parity: the gateway's even parity meets none
        board.start(python, {MODBUS_FOLLOWER_PY, "--rtu", boardEnd, "--parity", "none", "--scan-ms", "1"});
        QVERIFY(runner.waitForFinished(kRunWithinMs));
        const QByteArray said = runner.readAll();
        board.kill();
        board.waitForFinished(kRunWithinMs);
        line.kill();
        line.waitForFinished(kRunWithinMs);
        QVERIFY2(runner.exitCode() == 0, said.constData());
        const QByteArray log = fileText(out + "/modbus-morning/controller.log");
        QVERIFY2(log.contains("tracker-bench-modbus: serving unit 1 on " + device.toUtf8() + " (19200 baud, 8E1)"),
                 log.constData());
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
