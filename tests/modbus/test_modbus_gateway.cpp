// tracker-bench-modbus as a Modbus client and the bench see it: the map, the commands, the
// watchdog and stale inputs, and clients that send what they should not.
#include <signal.h>

#include <QtTest>

#include "gateway_process.h"

using tb::test::adu;
using tb::test::GatewayProcess;
using tb::test::RawClient;
using tb::test::words;

namespace {

// A request here is the function code, the first address and the count, two bytes each: function
// 04, from 0, eight registers. The MBAP header is added by adu() or ask().
const QByteArray kReadAllInputRegisters = QByteArray::fromHex("0400000008");
// Function 02, from 0, five bits: three from the port, then stale inputs (3) and the watchdog (4).
const QByteArray kReadAllDiscreteInputs = QByteArray::fromHex("0200000005");

// Bit `index` of a read-bits answer ("02 01 bits").
bool bitOf(const QByteArray& pdu, int index) {
    // The bits start at the third byte, lowest first: bit 3 of "02 01 08" is (0x08 >> 3) & 1 = 1.
    // An answer too short for the index gives false instead of reading past its end. The cast
    // keeps a byte above 0x7F from being shifted as a negative number.
    return pdu.size() > 2 + index / 8 && ((quint8(pdu[2 + index / 8]) >> (index % 8)) & 1);
}

}  // namespace

class TestModbusGateway : public QObject {
    Q_OBJECT
private slots:
    void inputsArePublished_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<int>>("registers");  // CDAS1..4, port
        // Ports 3 (011) and 4 (100) between them show each of the three port bits both set and
        // clear.
        QTest::newRow("at home, no wind")
            << QByteArray("INP PORT= 3\r\nCDAS1=34\r\nCDAS2=78\r\nCDAS3=56\r\nCDAS4=12\r\n") << QList<int>{34, 78, 56, 12, 3};
        QTest::newRow("away from home, wind")
            << QByteArray("INP PORT= 4\r\nCDAS1=0\r\nCDAS2=255\r\nCDAS3=1\r\nCDAS4=2\r\n") << QList<int>{0, 255, 1, 2, 4};
    }
    void inputsArePublished() {
        QFETCH(QByteArray, text);
        QFETCH(QList<int>, registers);
        // `false` starts it with no inp.txt, so the state before any input can be seen.
        GatewayProcess gateway({}, false);
        RawClient client(gateway.port);
        QVERIFY(client.connected);
        // Register 6 counts the files taken and register 7 holds the status: its bit 0 is stale
        // inputs, its bit 1 the watchdog.
        QCOMPARE(words(client.ask(kReadAllInputRegisters)), (QList<int>{0, 0, 0, 0, 0, 0, 0, 1}));
        QVERIFY(bitOf(client.ask(kReadAllDiscreteInputs), 3));  // no inputs yet: stale

        // The same text is written twice and must count twice, because the count follows files,
        // not changed values. Waiting for the count within the loop keeps the second file from
        // replacing the first before it was read.
        for (int file = 1; file <= 2; ++file) {
            gateway.writeInputs(text);
            QTRY_COMPARE_WITH_TIMEOUT(words(client.ask(kReadAllInputRegisters)).value(6), file, tb::test::kWaitMs);
        }
        // Register 5 is 0, two files were taken, and the status is clear.
        QCOMPARE(words(client.ask(kReadAllInputRegisters)), registers + QList<int>({0, 2, 0}));
        const QByteArray bits = client.ask(kReadAllDiscreteInputs);
        for (int bit = 0; bit < 3; ++bit) QCOMPARE(bitOf(bits, bit), bool((registers[4] >> bit) & 1));
        QVERIFY(!bitOf(bits, 3));

        // A file that is not the bench's changes nothing.
        gateway.writeInputs("INP PORT= 9\r\n");
        gateway.writeInputs(text);
        QTRY_COMPARE_WITH_TIMEOUT(words(client.ask(kReadAllInputRegisters)).value(6), 3, tb::test::kWaitMs);
    }

    // Each row reaches the same four-bit command by another write function; `command` is that
    // word, with coil n as bit n.
    void writesBecomeCommands_data() {
        QTest::addColumn<QByteArray>("write");
        QTest::addColumn<int>("command");
        // For a single coil, FF00 is the value that means on.
        QTest::newRow("coil 0 on") << QByteArray::fromHex("050000FF00") << 1;
        QTest::newRow("coil 3 on") << QByteArray::fromHex("050003FF00") << 8;
        // From coil 0, four coils in one byte: 0x06 is binary 0110, so coils 1 and 2 are on and 0
        // and 3 off.
        QTest::newRow("coils 1 and 2") << QByteArray::fromHex("0F0000000401" "06") << 6;
        QTest::newRow("register 0 := 9") << QByteArray::fromHex("0600000009") << 9;
        // One register from 0, two bytes of data: 0x000A is 10.
        QTest::newRow("registers from 0") << QByteArray::fromHex("100000000102" "000A") << 10;
        // A mask write gives (old AND and-mask) OR (or-mask AND NOT and-mask). With an and-mask of
        // 0 the old value drops out and 4 is left.
        QTest::newRow("mask write: or 4") << QByteArray::fromHex("16000000000004") << 4;
    }
    void writesBecomeCommands() {
        QFETCH(QByteArray, write);
        QFETCH(int, command);
        // With the watchdog off, the command stays for as long as the reads below take.
        GatewayProcess gateway({"--watchdog", "0"});
        RawClient client(gateway.port);
        // The gateway's resting command comes first, so that the later text can only come from the
        // write.
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=0\r\n"), tb::test::kWaitMs);
        // An exception answer has the top bit set in its function code, 0x85 for 0x05, so an equal
        // first byte means that the write was accepted.
        QCOMPARE(client.ask(write).at(0), write.at(0));  // not an exception
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), "S=" + QByteArray::number(command) + "\r\n", tb::test::kWaitMs);
        QCOMPARE(words(client.ask(QByteArray::fromHex("0300000001"))), QList<int>{command});
        // Four coils fit in one byte, so the answer is function, byte count 1 and the bits, which
        // must equal the command in the register.
        const QByteArray coils = client.ask(QByteArray::fromHex("0100000004"));
        QCOMPARE(coils.size(), 3);
        QCOMPARE(quint8(coils.at(2)), quint8(command));
    }

    void commandIsSentAgain() {
        GatewayProcess gateway({"--watchdog", "0"});
        // This client is gone at the end of the statement. The command outlives its connection
        // because the watchdog is off.
        RawClient(gateway.port).ask(QByteArray::fromHex("0600000006"));
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=6\r\n"), tb::test::kWaitMs);
        // Consumed by a bench: it comes again, as a bench started afresh needs it, with no new write.
        QFile::remove(gateway.dir.filePath("out.txt"));
        // The file was just removed, so finding the text again proves a second writing and not a
        // leftover.
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=6\r\n"), tb::test::kWaitMs);
    }

    // --lockstep: each inp.txt a client has read is answered once, by the next write, changed
    // or not. A write before the read, a second one, or one after newer inputs came is no
    // answer; only a change is sent at once, as ever. Nothing is sent at the start.
    void lockstepAnswersEachInputRead() {
        GatewayProcess gateway({"--lockstep", "--watchdog", "0", "--min-write-interval", "0"});
        RawClient client(gateway.port);
        const QByteArray write6 = QByteArray::fromHex("0600000006");
        const auto consumed = [&] { return QFile::remove(gateway.dir.filePath("out.txt")); };
        // Published without being read: the discrete inputs show the port value's bits.
        const auto publish = [&](int port) {
            gateway.writeInputs("INP PORT= " + QByteArray::number(port) + "\r\nCDAS1=1\r\nCDAS2=2\r\nCDAS3=3\r\nCDAS4=4\r\n");
            const auto portBits = [&] {
                const QByteArray bits = client.ask(kReadAllDiscreteInputs);
                return bitOf(bits, 0) + 2 * bitOf(bits, 1) + 4 * bitOf(bits, 2);
            };
            QTRY_COMPARE_WITH_TIMEOUT(portBits(), port, tb::test::kWaitMs);
        };

        QVERIFY(!client.ask(QByteArray::fromHex("0300000001")).isEmpty());
        QCOMPARE(gateway.outText(), QByteArray());
        client.ask(write6);
        QCOMPARE(gateway.outText(), QByteArray("S=6\r\n"));  // a change
        QVERIFY(consumed());
        client.ask(kReadAllInputRegisters);
        client.ask(write6);
        QCOMPARE(gateway.outText(), QByteArray("S=6\r\n"));  // the answer, unchanged
        QVERIFY(consumed());
        client.ask(write6);
        QCOMPARE(gateway.outText(), QByteArray());  // answered already

        publish(1);
        client.ask(write6);
        QCOMPARE(gateway.outText(), QByteArray());  // not read yet
        QCOMPARE(words(client.ask(kReadAllInputRegisters)).value(6), 2);
        client.ask(QByteArray::fromHex("0F000000040106"));  // the coils, the same command
        QCOMPARE(gateway.outText(), QByteArray("S=6\r\n"));
        QVERIFY(consumed());

        client.ask(kReadAllInputRegisters);
        publish(2);
        client.ask(write6);
        QCOMPARE(gateway.outText(), QByteArray());  // read before these inputs came
    }

    // A read arms the answer for the master that read, not for another: an HMI that only reads
    // beside a PLC that only writes answers nothing.
    void lockstepAnswersOnlyTheMasterThatRead() {
        GatewayProcess gateway({"--lockstep", "--watchdog", "0", "--min-write-interval", "0"});
        RawClient hmi(gateway.port);
        RawClient plc(gateway.port);
        const QByteArray write6 = QByteArray::fromHex("0600000006");
        plc.ask(write6);
        QVERIFY(QFile::remove(gateway.dir.filePath("out.txt")));  // the change, consumed

        gateway.writeInputs("INP PORT= 1\r\nCDAS1=1\r\nCDAS2=2\r\nCDAS3=3\r\nCDAS4=4\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(words(hmi.ask(kReadAllInputRegisters)).value(6), 2, tb::test::kWaitMs);
        plc.ask(write6);
        QCOMPARE(gateway.outText(), QByteArray());  // the PLC has not read these inputs
        QCOMPARE(words(plc.ask(kReadAllInputRegisters)).value(6), 2);
        plc.ask(write6);
        QCOMPARE(gateway.outText(), QByteArray("S=6\r\n"));
    }

    // Writes closer together than --min-write-interval: the first goes at once, the latest of
    // the others when the time has come, and those between never.
    void writesCloseTogetherSendTheLatest() {
        GatewayProcess gateway({"--lockstep", "--watchdog", "0", "--min-write-interval", "1000"});
        RawClient client(gateway.port);
        QByteArray burst;
        for (const int command : {5, 6, 7}) {
            QByteArray write = QByteArray::fromHex("0600000000");
            write[4] = char(command);
            burst += adu(quint16(command), 1, write);
        }
        client.send(burst);
        for (int k = 0; k < 3; ++k) QVERIFY(client.answer());
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=5\r\n"), tb::test::kWaitMs);
        QVERIFY(QFile::remove(gateway.dir.filePath("out.txt")));
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=7\r\n"), tb::test::kWaitMs);
        QCOMPARE(words(client.ask(QByteArray::fromHex("0300000001"))), QList<int>{7});
    }

    // A command that cannot reach out.txt is not acknowledged: exception 04, the command read
    // back is the one the bench has, and discrete input 5 says so until a write gets through.
    void undeliveredWritesAreRefused_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("the directory gone") << "gone";
        QTest::newRow("out.txt a directory") << "directory";
    }
    void undeliveredWritesAreRefused() {
        QFETCH(QString, fault);
        GatewayProcess gateway({"--watchdog", "0", "--min-write-interval", "0"});
        RawClient client(gateway.port);
        const QString dir = gateway.dir.path();
        QCOMPARE(client.ask(QByteArray::fromHex("0600000006")).toHex(), QByteArray("0600000006"));
        QCOMPARE(gateway.outText(), QByteArray("S=6\r\n"));
        if (fault == "gone") {
            QVERIFY(QDir(dir).removeRecursively());
        } else {
            QVERIFY(QFile::remove(dir + "/out.txt"));
            QVERIFY(QDir(dir).mkpath("out.txt/held"));
        }
        QCOMPARE(client.ask(QByteArray::fromHex("0600000009")).toHex(), QByteArray("8604"));
        QCOMPARE(client.ask(QByteArray::fromHex("0F000000010101")).toHex(), QByteArray("8f04"));  // coil 0
        QCOMPARE(words(client.ask(QByteArray::fromHex("0300000001"))), QList<int>{6});
        QVERIFY(bitOf(client.ask(QByteArray::fromHex("0200000006")), 5));
        QCOMPARE(words(client.ask(kReadAllInputRegisters)).value(7) & 4, 4);

        if (fault == "gone")
            QVERIFY(QDir().mkpath(dir));
        else
            QVERIFY(QDir(dir + "/out.txt").removeRecursively());
        QCOMPARE(client.ask(QByteArray::fromHex("0600000009")).toHex(), QByteArray("0600000009"));
        QCOMPARE(gateway.outText(), QByteArray("S=9\r\n"));
        QVERIFY(!bitOf(client.ask(QByteArray::fromHex("0200000006")), 5));
        QCOMPARE(words(client.ask(kReadAllInputRegisters)).value(7) & 4, 0);
    }

    void exceptions_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        // An exception is the function code with 0x80 added, then a reason: 01 unknown function,
        // 02 address outside the map, 03 bad value. So 0x41 is answered with C1 01.
        QTest::newRow("unknown function 0x41") << QByteArray::fromHex("41") << QByteArray::fromHex("C101");
        QTest::newRow("unknown function 0x09") << QByteArray::fromHex("090000") << QByteArray::fromHex("8901");
        QTest::newRow("diagnostics: serial line only") << QByteArray::fromHex("0800000000") << QByteArray::fromHex("8801");
        // The map has eight input registers, so nine from 0 runs one past its end.
        QTest::newRow("input registers past the map") << QByteArray::fromHex("0400000009") << QByteArray::fromHex("8402");
        QTest::newRow("coil 4: past the map") << QByteArray::fromHex("050004FF00") << QByteArray::fromHex("8502");
        QTest::newRow("coil value 0x1234") << QByteArray::fromHex("0500001234") << QByteArray::fromHex("8503");
        // 0x0010 is 16, and the command goes up to 15. The register exists, so the reason is 03
        // and not 02.
        QTest::newRow("command 16: not four bits") << QByteArray::fromHex("0600000010") << QByteArray::fromHex("8603");
        // The result of the masks is judged, not the masks alone: here it comes to 0x10, again
        // more than four bits.
        QTest::newRow("mask write to bit 4") << QByteArray::fromHex("16000000000010") << QByteArray::fromHex("9603");
        // A read needs two bytes of address and two of count; here just the address arrives. The
        // MBAP length is right, so the stream stays in step and an exception is enough.
        QTest::newRow("a read cut short") << QByteArray::fromHex("030000") << QByteArray::fromHex("8303");
    }
    void exceptions() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        GatewayProcess gateway;
        RawClient client(gateway.port);
        // Compared as hex so that a failure prints readable bytes.
        QCOMPARE(client.ask(request).toHex(), answer.toHex());
        // Nothing was written, and the connection still serves.
        QCOMPARE(words(client.ask(QByteArray::fromHex("0300000001"))), QList<int>{0});
    }

    void deviceIdentification() {
        GatewayProcess gateway;
        RawClient client(gateway.port);
        // Read device identification, basic stream: vendor, product code, revision.
        const QByteArray answer = client.ask(QByteArray::fromHex("2B0E0100"));
        // The answer repeats the function code 2B, the type 0E and the basic-stream code 01 before
        // the objects.
        QCOMPARE(answer.left(3).toHex(), QByteArray("2b0e01"));
        QVERIFY2(answer.contains("Tracker Bench") && answer.contains("tracker-bench-modbus"), answer.constData());
    }

    void unitIds_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("answered");
        // Without --unit the gateway answers whatever unit it is asked for, including both ends of
        // the range, 0 and 255.
        for (const int unit : {0, 1, 17, 255}) QTest::addRow("any: %d", unit) << QStringList{} << unit << true;
        QTest::newRow("--unit 1: 1") << QStringList{"--unit", "1"} << 1 << true;
        QTest::newRow("--unit 1: 255") << QStringList{"--unit", "1"} << 255 << false;
    }
    void unitIds() {
        QFETCH(QStringList, options);
        QFETCH(int, unit);
        QFETCH(bool, answered);
        GatewayProcess gateway(options);
        RawClient client(gateway.port);
        // A request for another unit gets no answer; the one after it still gets its own.
        client.send(adu(1, quint8(unit), kReadAllInputRegisters) + adu(2, 1, kReadAllInputRegisters));
        // Both requests went out in one send, so the first answer to arrive tells which of them
        // was served.
        const auto first = client.answer();
        QVERIFY(first);
        // The first two bytes of an answer repeat the request's transaction number: 0001 if the
        // first request was answered, 0002 if it was passed over.
        QCOMPARE(first->toHex().left(4), answered ? QByteArray("0001") : QByteArray("0002"));
        // Byte 6 of the header is the unit, which must be the one asked for and not a fixed
        // number.
        if (answered) QCOMPARE(quint8(first->at(6)), quint8(unit));
        if (answered && unit != 1) QVERIFY(client.answer());
    }

    // The header's length is the one thing that tells where the next request starts. Once the
    // header is wrong nothing after it can be located, so the gateway hangs up instead of sending
    // an exception.
    void unframableStreamsAreClosed_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray read = QByteArray::fromHex("0400000001");
        QTest::newRow("protocol id 1") << adu(1, 1, read, 1);
        // The fifth argument replaces the true length. It counts the unit byte, so 0 leaves no
        // room even for that, and 1 leaves none for a function code.
        QTest::newRow("length 0") << adu(1, 1, read, 0, 0);
        QTest::newRow("length 1") << adu(1, 1, read, 0, 1);
        // This length is honest, 1 + 299 bytes, but above the 254 that a unit byte and the longest
        // PDU of 253 can fill.
        QTest::newRow("length 300") << adu(1, 1, QByteArray(299, '\x03'), 0, 300);
        // "GE" is taken as the transaction and "T " as the protocol number, which is not 0.
        QTest::newRow("text") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        // The valid request in front must not keep the connection open once the 0xFF bytes follow.
        QTest::newRow("a good request, then garbage") << adu(1, 1, read) + QByteArray(64, '\xff');
    }
    void unframableStreamsAreClosed() {
        QFETCH(QByteArray, bytes);
        GatewayProcess gateway;
        // Connected before the bad bytes are sent, to show that one client's garbage costs another
        // neither its connection nor its answers.
        RawClient bystander(gateway.port);
        RawClient client(gateway.port);
        client.send(bytes);
        QVERIFY(client.closedByServer());
        QCOMPARE(words(bystander.ask(kReadAllInputRegisters)).value(3), 132);
    }

    void slowAndSilentClientsStallNobody() {
        GatewayProcess gateway;
        RawClient silent(gateway.port);
        RawClient trickling(gateway.port);
        RawClient other(gateway.port);
        const QByteArray request = adu(5, 1, kReadAllInputRegisters);
        silent.send(request.left(9));  // half a request, and nothing more
        for (const char byte : request) {
            // A wait of 0 just looks: with part of the request sent, there must be no answer.
            QVERIFY(!trickling.answer(0));
            trickling.send(QByteArray(1, byte));
            // Another client is served between two bytes of the slow one, so waiting for the rest
            // of a request must not hold up the server.
            QCOMPARE(words(other.ask(kReadAllInputRegisters)).value(0), 110);
        }
        // Transaction 5 comes back after the last byte, put together from twelve pieces of one
        // byte.
        QCOMPARE(trickling.answer().value_or(QByteArray()).left(2).toHex(), QByteArray("0005"));
        // A request left unfinished is not an error by itself; that connection stays open.
        QVERIFY(!silent.closedByServer(0));
    }

    // A connection that sends no whole request for the idle time is closed, one that sent
    // nothing as one that stopped halfway through a request; one that keeps asking is not.
    void idleConnectionsAreClosed() {
        GatewayProcess gateway({"--idle-timeout", "300"});
        RawClient silent(gateway.port);
        RawClient halfway(gateway.port);
        RawClient asking(gateway.port);
        halfway.send(adu(1, 1, kReadAllInputRegisters).left(9));
        QTRY_VERIFY_WITH_TIMEOUT(words(asking.ask(kReadAllInputRegisters)).value(3) == 132 && silent.closedByServer(0)
                                     && halfway.closedByServer(0),
                                 tb::test::kWaitMs);
        QCOMPARE(words(asking.ask(kReadAllInputRegisters)).value(3), 132);
    }

    // With every place taken, a new connection is admitted and the one idle the longest closed.
    void aFullHouseClosesTheLongestIdle() {
        GatewayProcess gateway({"--max-clients", "2", "--idle-timeout", "0"});
        RawClient first(gateway.port);
        RawClient second(gateway.port);
        QVERIFY(!first.ask(kReadAllInputRegisters).isEmpty());
        QVERIFY(!second.ask(kReadAllInputRegisters).isEmpty());
        QVERIFY(!first.ask(kReadAllInputRegisters).isEmpty());
        RawClient third(gateway.port);
        QCOMPARE(words(third.ask(kReadAllInputRegisters)).value(3), 132);
        QVERIFY(second.closedByServer());
        QCOMPARE(words(first.ask(kReadAllInputRegisters)).value(3), 132);
    }

    // A client that pipelines a flood of command writes gets its turn, no more: a read sent just
    // after the flood is served while the flood is still going, so the command it reads back is
    // one of the flood's, not the last one, which a server that took each connection's requests
    // in full before the next would show.
    void aFloodTakesItsTurn() {
        constexpr int kFlood = 4000;  // answers well within what a client may leave unread
        GatewayProcess gateway({"--watchdog", "0"});
        RawClient flooder(gateway.port);
        RawClient reader(gateway.port);
        QVERIFY(!reader.ask(kReadAllInputRegisters).isEmpty());
        QByteArray flood;
        for (int k = 0; k < kFlood; ++k) {
            QByteArray write = QByteArray::fromHex("0600000000");
            write[4] = char(k + 1 == kFlood ? 9 : 5 + k % 2);  // the last one 9
            flood += adu(quint16(k), 1, write);
        }
        flooder.socket.write(flood);
        flooder.socket.flush();
        const int command = words(reader.ask(QByteArray::fromHex("0300000001"))).value(0, -1);
        QVERIFY2(command == 5 || command == 6, qPrintable(QString::number(command)));
        // The flood was served whole all the same, and its last command is the one that stays.
        for (int k = 0; k < kFlood; ++k) QVERIFY(flooder.answer());
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=9\r\n"), tb::test::kWaitMs);
    }

    void pipelinedRequestsAreAnsweredInOrder() {
        GatewayProcess gateway;
        RawClient client(gateway.port);
        QByteArray requests;
        // Odd numbers are valid reads, even ones the unknown function 0x41. Exceptions are
        // produced by another path than reads, and must still not overtake them.
        for (quint16 transaction = 1; transaction <= 50; ++transaction)
            requests += adu(transaction, 1, transaction % 2 ? kReadAllInputRegisters : QByteArray::fromHex("41"));
        client.send(requests);
        for (quint16 transaction = 1; transaction <= 50; ++transaction) {
            const auto answer = client.answer();
            QVERIFY(answer);
            // adu() with an empty PDU is used here just for the two transaction bytes it puts in
            // front.
            QCOMPARE(answer->left(2), adu(transaction, 1, {}).left(2));
            // The header takes seven bytes, so byte 7 is the function code.
            QCOMPARE(quint8(answer->at(7)), transaction % 2 ? quint8(0x04) : quint8(0xC1));
        }
    }

    void manyClientsAtOnce() {
        constexpr int kClients = 64;
        GatewayProcess gateway({"--max-clients", QString::number(kClients), "--idle-timeout", "0"});
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int k = 0; k < kClients; ++k) clients.push_back(std::make_unique<RawClient>(gateway.port));
        for (auto& client : clients) client->send(adu(1, 1, kReadAllInputRegisters));
        for (auto& client : clients) QCOMPARE(words(client->answer().value_or(QByteArray()).mid(7)).value(3), 132);
        // One more is admitted, in the place of the one idle the longest.
        RawClient oneMore(gateway.port);
        QCOMPARE(words(oneMore.ask(kReadAllInputRegisters)).value(3), 132);
        const auto answering = std::count_if(clients.begin(), clients.end(), [](auto& client) {
            return !client->ask(kReadAllInputRegisters).isEmpty();
        });
        QCOMPARE(answering, kClients - 1);
    }

    void connectionChurn() {
        // With two places, a place that was not given back would be missed after very few of the
        // 1000 connections.
        GatewayProcess gateway({"--max-clients", "2"});
        for (int k = 0; k < 1000; ++k) {
            RawClient client(gateway.port);
            // Every other client leaves with five of the seven header bytes sent, so half a header
            // must not hold on to a place either.
            if (k % 2) client.send(adu(1, 1, kReadAllInputRegisters).left(5));
            QVERIFY(client.connected);
        }
        // Connecting succeeds in the system even before the gateway takes notice, so a request
        // that is really answered is what proves that places are free.
        QCOMPARE(words(tb::test::askAsNewClient(gateway.port, kReadAllInputRegisters)).value(3), 132);
    }

    void watchdogStopsTheMotors() {
        // 200 ms is short enough to wait for, and long enough for S=2 to be seen in the file
        // first.
        GatewayProcess gateway({"--watchdog", "200"});
        RawClient client(gateway.port);
        client.ask(QByteArray::fromHex("050001FF00"));
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=2\r\n"), tb::test::kWaitMs);
        // Silence: the motors stop, and the answer to the next request says so (its outputs were
        // dropped); the one after does not.
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=0\r\n"), tb::test::kWaitMs);
        QVERIFY(bitOf(client.ask(kReadAllDiscreteInputs), 4));
        const QByteArray after = client.ask(kReadAllInputRegisters);
        // Bit 1 of the status register is the same watchdog flag as discrete input 4; the read
        // before this one has already reported it.
        QCOMPARE(words(after).value(7) & 2, 0);
        // The command word itself went to 0, so the old command does not come back when the client
        // speaks again.
        QCOMPARE(words(client.ask(QByteArray::fromHex("0300000001"))), QList<int>{0});
    }

    void noWatchdog() {
        // The short stale time serves as a clock: once the stale bit is set, at least 100 ms are
        // known to have passed.
        GatewayProcess gateway({"--watchdog", "0", "--stale", "100"});
        RawClient client(gateway.port);
        client.ask(QByteArray::fromHex("0600000008"));
        // Stale inputs come after 100 ms: by then a watchdog of any length worth having would
        // have been at least as quick to stop the motors, were there one.
        QTRY_VERIFY_WITH_TIMEOUT(bitOf(client.ask(kReadAllDiscreteInputs), 3), tb::test::kWaitMs);
        QTest::qWait(300);
        // The command is still there after the quiet wait, and stale inputs alone do not stop the
        // motors.
        QCOMPARE(gateway.outText(), QByteArray("S=8\r\n"));
        QVERIFY(!bitOf(client.ask(kReadAllDiscreteInputs), 4));
    }

    void staleInputsKeepTheirValues() {
        GatewayProcess gateway({"--stale", "100"});
        RawClient client(gateway.port);
        gateway.writeInputs("INP PORT= 1\r\nCDAS1=5\r\nCDAS2=6\r\nCDAS3=7\r\nCDAS4=8\r\n");
        // The new values must be seen before the stale bit is waited for. Otherwise a stale mark
        // on the earlier file could end the wait too soon.
        QTRY_COMPARE_WITH_TIMEOUT(words(client.ask(kReadAllInputRegisters)).value(0), 5, tb::test::kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(bitOf(client.ask(kReadAllDiscreteInputs), 3), tb::test::kWaitMs);
        // The readings and the port stay as last read, and so does the count of 2. The status 1 is
        // what tells a client that they are old.
        QCOMPARE(words(client.ask(kReadAllInputRegisters)), (QList<int>{5, 6, 7, 8, 1, 0, 2, 1}));
        // A bench started again: fresh once more.
        gateway.writeInputs("INP PORT= 3\r\nCDAS1=9\r\nCDAS2=9\r\nCDAS3=9\r\nCDAS4=9\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(!bitOf(client.ask(kReadAllDiscreteInputs), 3), tb::test::kWaitMs);
    }

    void stopSignals_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("TERM") << SIGTERM;
        QTest::newRow("INT") << SIGINT;
    }
    void stopSignals() {
        QFETCH(int, signalNumber);
        GatewayProcess gateway;
        RawClient(gateway.port).ask(QByteArray::fromHex("0600000005"));
        // A motor is running before the signal is sent, so the S=0 at the end has to come from the
        // shutdown.
        QTRY_COMPARE_WITH_TIMEOUT(gateway.outText(), QByteArray("S=5\r\n"), tb::test::kWaitMs);
        ::kill(static_cast<pid_t>(gateway.process.processId()), signalNumber);
        QVERIFY(gateway.process.waitForFinished(tb::test::kWaitMs));
        // A process that the signal itself ended would count as crashed, so this shows that the
        // gateway caught it and left in its own way.
        QCOMPARE(gateway.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(gateway.process.exitCode(), 0);
        QCOMPARE(gateway.outText(), QByteArray("S=0\r\n"));  // the motors stopped on the way out
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");  // DIR stands for a directory
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--watchdog";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "tracker-bench-modbus 1.0";
        QTest::newRow("no DIR") << QStringList{} << 2 << "give one DIR";
        QTest::newRow("two DIRs") << QStringList{"DIR", "DIR"} << 2 << "give one DIR";
        QTest::newRow("DIR missing") << QStringList{"/nonexistent/dir"} << 2 << "is not a directory";
        QTest::newRow("unknown option") << QStringList{"DIR", "--speed", "9600"} << 2 << "Unknown option 'speed'";
        QTest::newRow("idle timeout -1") << QStringList{"DIR", "--idle-timeout", "-1"} << 2 << "--idle-timeout takes";
        QTest::newRow("write interval 1001")
            << QStringList{"DIR", "--min-write-interval", "1001"} << 2 << "--min-write-interval takes 0..1000";
        QTest::newRow("port 65536") << QStringList{"DIR", "--port", "65536"} << 2 << "--port takes 0..65535";
        QTest::newRow("unit 256") << QStringList{"DIR", "--unit", "256"} << 2 << "--unit takes 0..255";
        QTest::newRow("no clients") << QStringList{"DIR", "--max-clients", "0"} << 2 << "--max-clients takes";
        QTest::newRow("watchdog -1") << QStringList{"DIR", "--watchdog", "-1"} << 2 << "--watchdog takes";
        QTest::newRow("a host name") << QStringList{"DIR", "--listen", "plc.local"} << 2 << "--listen takes";
        QTest::newRow("--baud over TCP") << QStringList{"DIR", "--baud", "9600"} << 2 << "--baud is for --rtu";
        QTest::newRow("--port with --rtu") << QStringList{"DIR", "--rtu", "/dev/null", "--port", "502"} << 2
                                           << "--port is for TCP";
        QTest::newRow("parity mark") << QStringList{"DIR", "--rtu", "/dev/null", "--parity", "mark"} << 2
                                     << "--parity takes none, even or odd";
        QTest::newRow("unit 0 on a serial line") << QStringList{"DIR", "--rtu", "/dev/null", "--unit", "0"} << 2
                                                 << "--unit takes 1..247 on a serial line";
        QTest::newRow("3 stop bits") << QStringList{"DIR", "--rtu", "/dev/null", "--stop-bits", "3"} << 2
                                     << "--stop-bits takes 1 or 2";
        QTest::newRow("no such serial port") << QStringList{"DIR", "--rtu", "/nonexistent/ttyUSB0"} << 1
                                             << "cannot open /nonexistent/ttyUSB0";
        QTest::newRow("option without value") << QStringList{"DIR", "--port"} << 2 << "Missing value after '--port'";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, says);
        QTemporaryDir dir;
        arguments.replaceInStrings(QRegularExpression("^DIR$"), dir.path());
        QProcess gateway;
        gateway.start(GATEWAY_EXE, arguments);
        QVERIFY(gateway.waitForFinished(tb::test::kWaitMs));
        QCOMPARE(gateway.exitCode(), status);
        const QString output = gateway.readAllStandardOutput() + gateway.readAllStandardError();
        QVERIFY2(output.contains(says), qPrintable(output));
        QVERIFY(QDir(dir.path()).isEmpty());  // a gateway that does not run leaves DIR alone
    }

    // A gateway that cannot listen says why and leaves DIR alone: it does not stop the motors of
    // the bench that the one already running drives.
    void portInUse_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("steady") << QStringList{};
        QTest::newRow("lockstep") << QStringList{"--lockstep"};
    }
    void portInUse() {
        QFETCH(QStringList, options);
        GatewayProcess first;
        QTemporaryDir dir;
        QProcess second;
        second.start(GATEWAY_EXE, QStringList{dir.path(), "--port", QString::number(first.port)} + options);
        QVERIFY(second.waitForFinished(tb::test::kWaitMs));
        QCOMPARE(second.exitCode(), 1);
        const QString error = second.readAllStandardError();
        QVERIFY2(error.contains("cannot listen on 127.0.0.1:" + QString::number(first.port) + ": "), qPrintable(error));
        QVERIFY2(error.contains("in use"), qPrintable(error));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Modbus has no authentication: listening beyond the loopback address is said, in one line.
    void listeningBeyondThisMachineIsSaid_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("warned");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << false;
        QTest::newRow("0.0.0.0") << "0.0.0.0" << true;
    }
    void listeningBeyondThisMachineIsSaid() {
        QFETCH(QString, address);
        QFETCH(bool, warned);
        GatewayProcess gateway({"--listen", address});
        QVERIFY(gateway.port != 0);
        gateway.process.terminate();
        QVERIFY(gateway.process.waitForFinished(tb::test::kWaitMs));
        const QList<QByteArray> lines = gateway.process.readAllStandardError().split('\n');
        const auto warnings = std::count_if(lines.begin(), lines.end(), [](const QByteArray& line) {
            return line.contains("warning") && line.contains("no authentication");
        });
        QCOMPARE(warnings, warned ? 1 : 0);
    }
};

// Sockets, child processes and timed retries need an event loop, but no display.
QTEST_GUILESS_MAIN(TestModbusGateway)
#include "test_modbus_gateway.moc"
