// The map's logic without a server: inp.txt's text, the command word, and the framing of
// Modbus TCP requests.
#include <QtTest>

#include "modbus/bench_inputs.h"
#include "modbus/command_word.h"
#include "modbus/mbap_reader.h"
#include "adu.h"

using namespace tb::modbus;
using tb::test::adu;

// Qt Test runs each private slot as a test; a slot ending in _data fills the table whose rows feed
// the slot of the same name, one call per row. Parsing, command conversion and register writes are
// checked as plain function calls, while the framing tests push bytes into an MbapReader and pull
// requests out.
class TestModbusMap : public QObject {
    Q_OBJECT
private slots:
    void benchInputs_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("cdas4");
        const QByteArray start = "INP PORT= 3\r\nCDAS1=110\r\nCDAS2=110\r\nCDAS3=110\r\nCDAS4=132\r\n";
        QTest::newRow("the bench at start-up") << start << true << 3 << 132;
        QTest::newRow("bare line feeds") << QByteArray(start).replace("\r", "") << true << 3 << 132;
        QTest::newRow("wind, away from home, extremes")
            << QByteArray("INP PORT= 4\r\nCDAS1=0\r\nCDAS2=255\r\nCDAS3=7\r\nCDAS4=12\r\n") << true << 4 << 12;
        QTest::newRow("empty") << QByteArray() << false << 0 << 0;
        // Drops the final CR LF, so a complete-looking last reading is still refused without its
        // line end.
        QTest::newRow("cut before the last line end") << start.chopped(2) << false << 0 << 0;
        QTest::newRow("a sixth line") << start + "X\r\n" << false << 0 << 0;
        // Only the port has a blank after its equals sign, so this replacement cannot touch a CDAS
        // reading.
        QTest::newRow("port 8") << QByteArray(start).replace("= 3", "= 8") << false << 0 << 0;
        QTest::newRow("no blank before the port") << QByteArray(start).replace("= 3", "=3") << false << 0 << 0;
        QTest::newRow("a reading of 256") << QByteArray(start).replace("=132", "=256") << false << 0 << 0;
        QTest::newRow("a negative reading") << QByteArray(start).replace("=132", "=-1") << false << 0 << 0;
        QTest::newRow("a reading left out") << QByteArray(start).replace("=132", "=") << false << 0 << 0;
        QTest::newRow("lines out of order") << QByteArray(start).replace("CDAS1", "CDAS9") << false << 0 << 0;
    }
    void benchInputs() {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        const auto inputs = parseBenchInputs(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        QCOMPARE(inputs.has_value(), valid);
        // Refused rows carry zeros as fillers, and there is no parsed value to dereference.
        if (!valid) return;
        QFETCH(int, port);
        QFETCH(int, cdas4);
        QCOMPARE(inputs->port, port);
        QCOMPARE(inputs->cdas[3], cdas4);
    }

    void commandWordAndCoils() {
        for (int command = 0; command <= kCommandMax; ++command)
            QCOMPARE(commandFromCoils(coilsFromCommand(command)), command);
        // The round trip would also pass with the bit order reversed in both directions. This pins
        // coil 0 as the lowest bit: 2 + 8 = 10, where the reverse order would give 5.
        QCOMPARE(commandFromCoils({false, true, false, true}), 10);
        QCOMPARE(commandFileText(10), QByteArray("S=10\r\n"));
    }

    void registerWrites_data() {
        QTest::addColumn<int>("function");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("expected");  // -1: the request does not write register 0
        QTest::newRow("single, register 0") << 0x06 << QByteArray::fromHex("00000009") << 9;
        QTest::newRow("single, register 1") << 0x06 << QByteArray::fromHex("00010009") << -1;
        QTest::newRow("single, cut short") << 0x06 << QByteArray::fromHex("000000") << -1;
        // Start 0, quantity 2, byte count 4, then the values 0x0020 and 0x0001; register 0 takes
        // the first.
        QTest::newRow("block from 0") << 0x10 << QByteArray::fromHex("0000000204" "00200001") << 0x20;
        QTest::newRow("block from 1") << 0x10 << QByteArray::fromHex("0001000102" "0005") << -1;
        QTest::newRow("block, byte count lies") << 0x10 << QByteArray::fromHex("0000000103" "0005") << -1;
        // A mask write gives (current AND and-mask) OR (or-mask AND NOT and-mask): 0x06 & 0x0C =
        // 0x04, and 0x01 lies outside the and-mask, so the result is 0x05.
        QTest::newRow("mask: and 0x0C, or 0x01 on 0x06") << 0x16 << QByteArray::fromHex("0000000C0001") << 0x05;
        QTest::newRow("mask setting bit 4") << 0x16 << QByteArray::fromHex("000000000010") << 0x10;
        // The read range comes first; the write part is start 0, quantity 1, byte count 2, value
        // 3.
        QTest::newRow("read and write") << 0x17 << QByteArray::fromHex("00000001" "0000000102" "0003") << 3;
        QTest::newRow("a read") << 0x03 << QByteArray::fromHex("00000001") << -1;
    }
    void registerWrites() {
        QFETCH(int, function);
        QFETCH(QByteArray, data);
        QFETCH(int, expected);
        // Asks about register 0 holding 0x06, which only the mask rows depend on. No 16-bit
        // register value equals -1, so it can mark an empty result.
        const auto value = registerValueAfterWrite(static_cast<std::uint8_t>(function), data, 0, 0x06);
        QCOMPARE(value.value_or(-1), expected);
    }

    void framingAcrossPieces() {
        // Two requests, handed over in every possible pair of pieces, come out whole and in order.
        const QByteArray stream = adu(7, 1, QByteArray::fromHex("0400000008")) + adu(8, 255, QByteArray::fromHex("41"));
        // The stream is 12 + 8 = 20 bytes. Cuts at 0 and 20 make one piece empty; a cut at 15
        // leaves three bytes of the second header waiting after the first request is taken.
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            MbapReader reader;
            MbapRequest request;
            QList<MbapRequest> requests;
            for (const QByteArray& piece : {stream.left(cut), stream.mid(cut)}) {
                reader.append(piece);
                while (reader.next(request) == MbapReader::Result::Request) requests.append(request);
            }
            QCOMPARE(requests.size(), 2);
            QCOMPARE(requests[0].transaction, 7);
            QCOMPARE(requests[0].function, 0x04);
            QCOMPARE(requests[0].data, QByteArray::fromHex("00000008"));
            QCOMPARE(requests[1].unit, 255);
            QCOMPARE(requests[1].function, 0x41);
            // The same request object held four data bytes before, so next() must replace them
            // even when the function code stands alone.
            QVERIFY(requests[1].data.isEmpty());
        }
    }

    void malformedHeaders_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray pdu = QByteArray::fromHex("0300000001");
        QTest::newRow("protocol id 1") << adu(1, 1, pdu, 1);
        QTest::newRow("length 0") << adu(1, 1, pdu, 0, 0);
        QTest::newRow("length 1: no function code") << adu(1, 1, pdu, 0, 1);
        // The length counts the unit id plus a PDU of at most 253 bytes, so 254 is the limit.
        // Fewer bytes than announced are present, yet the answer must be Malformed, not NeedMore.
        QTest::newRow("length 255: more than a PDU holds") << adu(1, 1, pdu, 0, 255);
        // Bytes three and four, "T" and a blank, read as protocol id 0x5420 instead of 0.
        QTest::newRow("text") << QByteArray("GET / HTTP/1.1\r\n\r\n");
    }
    void malformedHeaders() {
        QFETCH(QByteArray, bytes);
        MbapReader reader;
        MbapRequest request;
        reader.append(bytes);
        QCOMPARE(reader.next(request), MbapReader::Result::Malformed);
        // A well-formed request afterwards does not revive the reader: once framing is lost, it
        // stays Malformed.
        reader.append(adu(2, 1, QByteArray::fromHex("0300000001")));
        QCOMPARE(reader.next(request), MbapReader::Result::Malformed);
    }

    void longestRequestWaitsForItsLastByte() {
        // The function code plus 252 data bytes fill the largest PDU; with the seven-byte header
        // the whole is 260 bytes.
        const QByteArray whole = adu(1, 1, QByteArray(253, '\x10'));
        MbapReader reader;
        MbapRequest request;
        reader.append(whole.chopped(1));
        QCOMPARE(reader.next(request), MbapReader::Result::NeedMore);
        reader.append(whole.right(1));
        QCOMPARE(reader.next(request), MbapReader::Result::Request);
        QCOMPARE(request.data.size(), 252);
    }
};

// No application object is created, as these tests need no event loop.
QTEST_APPLESS_MAIN(TestModbusMap)
#include "test_modbus_map.moc"
