// examples/modbus_follower.py through the real gateway, with a stand-in bench that keeps
// replacing inp.txt as the bench does: the motor bits it chooses reach out.txt.
#include <QtTest>

#include "gateway_process.h"

using tb::test::GatewayProcess;

namespace {

constexpr int kBenchPeriodMs = 20;

// Gives the first interpreter that can import the client, or an empty string, on which commands()
// skips.
QString pythonWithPymodbus() {
    for (const QString& python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.start(python, {"-c", "import pymodbus.client"});
        // waitForFinished() is also false when the program could not be started, so the exit code
        // is looked at only after a real run.
        if (probe.waitForFinished(tb::test::kWaitMs) && probe.exitCode() == 0) return python;
    }
    return {};
}

}  // namespace

// Data goes round in a loop: a timer writes inp.txt, the gateway publishes it, the follower reads
// it over Modbus and writes coils, and the gateway turns these into out.txt, where the test looks.
class TestModbusFollower : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { python_ = pythonWithPymodbus(); }

    void commands_data() {
        QTest::addColumn<QByteArray>("inputs");  // port, CDAS1..CDAS4
        QTest::addColumn<int>("command");
        // Bits 1 and 3 move the axes away from home, bits 0 and 2 back towards it. Port 3 sets
        // both home bits, so moving away is the one way open.
        QTest::newRow("at home, sun right and up") << QByteArray("3 110 132 110 132") << 2 + 8;
        // The sun is on the side of home, where the horizontal axis already stands, so its bit
        // stays off and 8 remains.
        QTest::newRow("at home, sun left and up: up only") << QByteArray("3 132 110 110 132") << 8;
        // Port 4 is the wind bit with both home bits clear. The readings match the first row,
        // where they lead to 10, so the wind must win over the sun.
        QTest::newRow("wind, away from home: stow") << QByteArray("4 110 132 110 132") << 1 + 4;
        QTest::newRow("night, away from home: park") << QByteArray("0 12 14 12 12") << 1 + 4;
        // Four equal readings give no direction, yet they are brighter than in the night row, so
        // the axes must not be sent home.
        QTest::newRow("behind the cloud: hold still") << QByteArray("0 80 80 80 80") << 0;
    }
    void commands() {
        if (python_.isEmpty()) QSKIP("pymodbus is not installed");
        QFETCH(QByteArray, inputs);
        QFETCH(int, command);
        const QList<QByteArray> values = inputs.split(' ');
        const QByteArray text = "INP PORT= " + values[0] + "\r\nCDAS1=" + values[1] + "\r\nCDAS2=" + values[2] +
                                "\r\nCDAS3=" + values[3] + "\r\nCDAS4=" + values[4] + "\r\n";
        // `false` starts the gateway without a first inp.txt; the timer below supplies it.
        GatewayProcess gateway({}, false);
        QTimer bench;
        // The timer fires while the event loop runs, which the QTRY macros and qWait() see to. The
        // captured text and gateway outlive the timer, as they are declared before it.
        connect(&bench, &QTimer::timeout, [&] { gateway.writeInputs(text); });
        bench.start(kBenchPeriodMs);

        QProcess follower;
        follower.setProcessChannelMode(QProcess::MergedChannels);
        follower.start(python_, {QT_TESTCASE_SOURCEDIR "/../../examples/modbus_follower.py", "--port",
                                 QString::number(gateway.port)});
        QByteArray said;
        // readAll() returns just what is new, so the pieces are collected: the message may arrive
        // in two halves.
        QTRY_VERIFY_WITH_TIMEOUT((said += follower.readAll()).contains("connected to"), tb::test::kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), "S=" + QByteArray::number(command) + "\r\n", tb::test::kWaitMs);
        // Its coils are written in every scan: the command holds.
        QTest::qWait(100);
        // A second client reads the command back from holding register 0, to compare the gateway's
        // own state with the file.
        tb::test::RawClient client(gateway.port);
        QCOMPARE(tb::test::words(client.ask(QByteArray::fromHex("0300000001"))), QList<int>{command});

        // Stopped, it leaves the motors off.
        follower.terminate();
        // Exit code 0 after terminate() means that the follower handled the signal and ended in
        // order, which gives it the chance to switch the coils off.
        QVERIFY(follower.waitForFinished(tb::test::kWaitMs));
        QCOMPARE(follower.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=0\r\n"), tb::test::kWaitMs);
    }

private:
    QString python_;
};

QTEST_GUILESS_MAIN(TestModbusFollower)
#include "test_modbus_follower.moc"
