// tracker-bench-modbus as a Modbus RTU slave on a serial line (a pty pair): frames as the serial
// line standard has them, and the masters mbpoll and pymodbus. Skipped, saying why, where
// socat (or the master) is not installed; scripts/install-deps.sh installs them.
#include <QtTest>

#include "client_programs.h"
#include "rtu_line.h"

using tb::test::RawMaster;
using tb::test::rtuFrame;
using tb::test::RtuGateway;

namespace {

// The function code, start address and count alone: rtuFrame puts the unit in front and the CRC
// behind.
const QByteArray kReadCommand = QByteArray::fromHex("0300000001");  // holding register 0
constexpr qsizetype kCommandAnswerSize = 7;                         // unit, 03, 02, the word, CRC

using Run = tb::test::ClientRun;
using tb::test::mbpollValues;

Run run(const QString& program, const QStringList& arguments) {
    return tb::test::runClient(program, arguments, tb::test::kRtuWaitMs);
}

// Asks for serial as well, because pymodbus can be installed without pyserial and its serial
// client cannot work without it.
QString pythonWithPymodbusSerial() {
    return tb::test::pythonThatRuns("import pymodbus.client, serial", tb::test::kRtuWaitMs);
}

}  // namespace

// Each test starts a gateway of its own, so a command written in one cannot show in the next.
class TestModbusRtu : public QObject {
    Q_OBJECT
private slots:
    // A skip here skips the whole class, since every test needs the pty pair. A missing mbpoll or
    // Python leaves its path empty, and just the tests that use it skip themselves.
    void initTestCase() {
        if (RtuGateway::socat().isEmpty()) QSKIP("socat is not installed: no pty pair to test over");
        mbpoll_ = QStandardPaths::findExecutable("mbpoll");
        python_ = pythonWithPymodbusSerial();
    }

    void answers() {
        RtuGateway gateway({"--watchdog", "0"});
        QVERIFY(gateway.serving);
        RawMaster master(gateway.masterEnd);
        QVERIFY(master.opened);
        master.send(rtuFrame(1, QByteArray::fromHex("0400000008")));
        // Eight registers make 16 data bytes; with unit, function and byte count in front and the
        // CRC behind, that is 3 + 16 + 2 = 21.
        const QByteArray inputs = master.answer(21);
        QCOMPARE(inputs.left(3).toHex(), QByteArray("010410"));
        // Five words from offset 3: 006e is 110, 006f 111, 0070 112, 0084 132 and 0003 3. The last
        // three registers are not compared here; the mbpoll and pymodbus tests compare all eight.
        QCOMPARE(inputs.mid(3, 10).toHex(), QByteArray("006e006f007000840003"));  // CDAS1..4, the port
        QCOMPARE(inputs.right(2), tb::test::modbusCrc(inputs.left(19)));
        // Past the map: an exception, framed and checked as any answer.
        master.send(rtuFrame(1, QByteArray::fromHex("0400000009")));
        // An exception sets the top bit of the function, 04 becoming 84, and code 02 is an illegal
        // data address: nine registers from 0 go one past the map.
        QCOMPARE(master.answer(5), rtuFrame(1, QByteArray::fromHex("8402")));
    }

    // Frames a slave must not answer: the next whole frame after them is answered, and they
    // changed nothing; a broadcast is carried out.
    void framesLeftUnanswered_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("command");  // what holding register 0 holds after it
        const QByteArray write5 = rtuFrame(1, QByteArray::fromHex("0600000005"));
        QByteArray badCrc = write5;
        // One flipped bit in the last byte keeps the length and the content right, so the CRC is
        // the one reason to refuse the frame.
        badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 0x01);
        QTest::newRow("a wrong CRC") << badCrc << 0;
        // The whole frame has 8 bytes; the first four end after the register address, before the
        // value and the CRC.
        QTest::newRow("a frame cut in the middle") << write5.left(4) << 0;
        // The CRC is right for unit 2, so the address alone must keep unit 1 from acting.
        QTest::newRow("another unit") << rtuFrame(2, QByteArray::fromHex("0600000005")) << 0;
        QTest::newRow("a broadcast write") << rtuFrame(0, QByteArray::fromHex("0600000005")) << 5;
    }
    void framesLeftUnanswered() {
        QFETCH(QByteArray, frame);
        QFETCH(int, command);
        RtuGateway gateway({"--watchdog", "0"});
        QVERIFY(gateway.serving);
        RawMaster master(gateway.masterEnd);
        QVERIFY(master.opened);
        master.send(frame);
        // Reading register 0 back shows both things at once: that the slave finds the start of the
        // next frame again, and what the frame before it did.
        const QByteArray answer = master.ask(rtuFrame(1, kReadCommand), kCommandAnswerSize);
        // The two bytes are added as chars because the high one is NUL, which would end a string
        // literal. For command 5 the answer is 01 03 02 00 05 and the CRC.
        QCOMPARE(answer.toHex(), rtuFrame(1, QByteArray::fromHex("0302") + char(0) + char(command)).toHex());
        // The outputs are polled, since the gateway writes them in its own process and its answer
        // does not prove that they are out yet.
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), "S=" + QByteArray::number(command) + "\r\n", tb::test::kRtuWaitMs);
    }

    // mbpoll reads every address of the map and writes the coils.
    void mbpoll_data() {
        QTest::addColumn<QString>("table");  // mbpoll's -t
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("discrete inputs 10001..10005") << "1" << 5 << QList<int>{1, 1, 0, 0, 0};
        QTest::newRow("input registers 30001..30008") << "3" << 8 << QList<int>{110, 111, 112, 132, 3, 0, 1, 0};
        QTest::newRow("coils 00001..00004") << "0" << 4 << QList<int>{0, 0, 0, 0};
        QTest::newRow("holding register 40001") << "4" << 1 << QList<int>{0};
    }
    void mbpoll() {
        if (mbpoll_.isEmpty()) QSKIP("mbpoll is not installed");
        QFETCH(QString, table);
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        RtuGateway gateway({"--watchdog", "0", "--stale", "60000"});
        QVERIFY(gateway.serving);
        const QStringList line{"-m", "rtu", "-b", "19200", "-P", "none", "-a", "1"};
        // mbpoll counts references from 1, so -r 1 is address 0 on the wire; -1 makes it poll once
        // and end instead of repeating.
        const Run read = run(mbpoll_, line + QStringList{"-t", table, "-r", "1", "-c", QString::number(count), "-1",
                                                         gateway.masterEnd});
        QVERIFY2(read.status == 0, qPrintable(read.output));
        QCOMPARE(mbpollValues(read.output), expected);
    }
    void mbpollWritesTheCoils() {
        if (mbpoll_.isEmpty()) QSKIP("mbpoll is not installed");
        RtuGateway gateway({"--watchdog", "0"});
        QVERIFY(gateway.serving);
        // OUT0..OUT3 := 0, 1, 1, 0: horizontal away, vertical toward home.
        const Run written = run(mbpoll_, {"-m", "rtu", "-b", "19200", "-P", "none", "-a", "1", "-t", "0", "-r", "1",
                                          gateway.masterEnd, "0", "1", "1", "0"});
        QVERIFY2(written.status == 0, qPrintable(written.output));
        // Coil n is bit n of the command: 0, 1, 1, 0 gives 2 + 4 = 6.
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=6\r\n"), tb::test::kRtuWaitMs);
    }

    void pymodbusSerialClient() {
        if (python_.isEmpty()) QSKIP("pymodbus with pyserial is not installed");
        RtuGateway gateway({"--watchdog", "0", "--stale", "60000"});
        QVERIFY(gateway.serving);
        // A failed connection trips the assert and shows as a non-zero status. Bits come padded to
        // a whole byte, hence the cuts to 5 and 4; register 8 is the first past the map and must
        // give an error. Coils 0 and 3 make the command 1 + 8 = 9.
        const QString script = R"(
import sys
from pymodbus.client import ModbusSerialClient
client = ModbusSerialClient(port=sys.argv[1], baudrate=19200, parity="N", stopbits=1, bytesize=8, timeout=2)
assert client.connect()
registers = client.read_input_registers(0, 8, slave=1).registers
bits = client.read_discrete_inputs(0, 5, slave=1).bits[:5]
client.write_coils(0, [True, False, False, True], slave=1)
coils = client.read_coils(0, 4, slave=1).bits[:4]
command = client.read_holding_registers(0, 1, slave=1).registers
unknown = client.read_input_registers(8, 1, slave=1)
print(registers, [int(b) for b in bits], [int(c) for c in coils], command, unknown.isError())
client.close()
)";
        const Run pymodbus = run(python_, {"-c", script, gateway.masterEnd});
        QVERIFY2(pymodbus.status == 0, qPrintable(pymodbus.output));
        QCOMPARE(pymodbus.output.trimmed(), QString("[110, 111, 112, 132, 3, 0, 1, 0] [1, 1, 0, 0, 0] [1, 0, 0, 1] [9] True"));
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=9\r\n"), tb::test::kRtuWaitMs);
    }

    // The same watchdog as over TCP: a master gone silent has its motors stopped.
    void watchdog() {
        RtuGateway gateway({"--watchdog", "200"});
        QVERIFY(gateway.serving);
        RawMaster master(gateway.masterEnd);
        // A single write, echoed whole as its answer, and then silence: nothing more is sent, so
        // the change from S=8 to S=0 must come from the gateway itself.
        master.send(rtuFrame(1, QByteArray::fromHex("0600000008")));
        QCOMPARE(master.answer(8), rtuFrame(1, QByteArray::fromHex("0600000008")));
        // S=8 stands only until the watchdog's 200 ms are over, so nothing slow may come between
        // the write and this check.
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=8\r\n"), tb::test::kRtuWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=0\r\n"), tb::test::kRtuWaitMs);
    }

private:
    // Paths of the master programs, set once in initTestCase; empty where none was found.
    QString mbpoll_;
    QString python_;
};

QTEST_GUILESS_MAIN(TestModbusRtu)
#include "test_modbus_rtu.moc"
