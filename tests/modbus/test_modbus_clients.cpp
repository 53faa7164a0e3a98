// tracker-bench-modbus against Modbus clients written elsewhere: mbpoll and pymodbus. Each
// case is skipped, saying why, where its client is not installed (scripts/install-deps.sh
// installs both).
#include <QtTest>

#include "client_programs.h"
#include "gateway_process.h"

using tb::test::GatewayProcess;

namespace {

// Runs each client program against a gateway of its own and checks both ends: what the client
// printed and what reached out.txt. The client paths are looked up once, before the cases, and
// each case tests its path first. The gateway takes up a new inp.txt in its own time, so reads are
// repeated until the values match or the wait runs out. These inputs differ from the ones
// GatewayProcess writes at its start, so a match proves that the new file was read.
const QByteArray kInputs = "INP PORT= 5\r\nCDAS1=34\r\nCDAS2=78\r\nCDAS3=56\r\nCDAS4=12\r\n";

using Run = tb::test::ClientRun;
using tb::test::mbpollValues;

Run run(const QString& program, const QStringList& arguments) {
    return tb::test::runClient(program, arguments, tb::test::kWaitMs);
}

// Tries the very module the script imports, so a Python without it is passed over. An empty result
// makes the case skip.
QString pythonWithPymodbus() { return tb::test::pythonThatRuns("import pymodbus.client", tb::test::kWaitMs); }

}  // namespace

class TestModbusClients : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        mbpoll_ = QStandardPaths::findExecutable("mbpoll");
        python_ = pythonWithPymodbus();
    }

    void mbpollReadsTheInputs_data() {
        QTest::addColumn<QString>("table");  // mbpoll's -t
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        // mbpoll counts references from 1, so -r 1 asks for address 0.
        QTest::newRow("input registers 30001..30005: CDAS1..4, port") << "3" << 5 << QList<int>{34, 78, 56, 12, 5};
        // Port 5 is binary 101, lowest bit first: 1, 0, 1. The starting file's port 3 would give
        // 1, 1, 0.
        QTest::newRow("discrete inputs 10001..10003: the port's bits") << "1" << 3 << QList<int>{1, 0, 1};
    }
    void mbpollReadsTheInputs() {
        if (mbpoll_.isEmpty()) QSKIP("mbpoll is not installed");
        QFETCH(QString, table);
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        GatewayProcess gateway;
        gateway.writeInputs(kInputs);
        // Until the gateway has read the new file, mbpoll sees the one before.
        QTRY_COMPARE_WITH_TIMEOUT(
            mbpollValues(run(mbpoll_, {"-m", "tcp", "-p", QString::number(gateway.port), "-a", "1", "-t", table, "-r",
                                       "1", "-c", QString::number(count), "-1", "127.0.0.1"})
                             .output),
            expected, tb::test::kWaitMs);
    }

    void mbpollWritesACoil() {
        if (mbpoll_.isEmpty()) QSKIP("mbpoll is not installed");
        // mbpoll leaves after one write; with a watchdog running, the silence that follows would
        // turn the command back to S=0.
        GatewayProcess gateway({"--watchdog", "0"});
        // Coil 00004 is OUT3, the vertical axis away from home.
        const Run written = run(mbpoll_, {"-m", "tcp", "-p", QString::number(gateway.port), "-a", "1", "-t", "0",
                                          "-r", "4", "127.0.0.1", "1"});
        QVERIFY2(written.status == 0, qPrintable(written.output));
        // Reference 4 is address 3, so the command is 1 << 3 = 8.
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=8\r\n"), tb::test::kWaitMs);
    }

    void pymodbusClient() {
        if (python_.isEmpty()) QSKIP("pymodbus is not installed");
        GatewayProcess gateway({"--watchdog", "0"});
        gateway.writeInputs(kInputs);
        // pymodbus counts addresses from 0, so coils 1 and 2 make 2 + 4 = 6. Input register 8 lies
        // just past the eight of the map and must come back as an error.
        const QString script = R"(
import sys, time
from pymodbus.client import ModbusTcpClient
client = ModbusTcpClient("127.0.0.1", port=int(sys.argv[1]))
assert client.connect()
for _ in range(100):  # until the gateway has read the new inp.txt
    registers = client.read_input_registers(0, 8, slave=1).registers
    if registers[0] == 34: break
    time.sleep(0.02)
bits = client.read_discrete_inputs(0, 5, slave=1).bits[:5]
client.write_coil(1, True, slave=1)
client.write_coil(2, True, slave=1)
command = client.read_holding_registers(0, 1, slave=1).registers
unknown = client.read_input_registers(8, 1, slave=1)
print(registers, [int(b) for b in bits], command, unknown.isError())
client.close()
)";
        const Run pymodbus = run(python_, {"-c", script, QString::number(gateway.port)});
        QVERIFY2(pymodbus.status == 0, qPrintable(pymodbus.output));
        // The 2 in the seventh place counts the input files taken: the starting one and kInputs.
        // The output holds standard error after standard output, so a warning printed there fails
        // the comparison as well.
        QCOMPARE(pymodbus.output.trimmed(), QString("[34, 78, 56, 12, 5, 0, 2, 0] [1, 0, 1, 0, 0] [6] True"));
        // The two coil writes can reach out.txt separately, S=2 before S=6, so the final value is
        // waited for.
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=6\r\n"), tb::test::kWaitMs);
    }

private:
    QString mbpoll_;
    QString python_;
};

// The retried comparisons process events, which takes an application object but no display.
QTEST_GUILESS_MAIN(TestModbusClients)
#include "test_modbus_clients.moc"
