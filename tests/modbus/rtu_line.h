#pragma once
// tracker-bench-modbus as an RTU slave on one end of a pseudo-terminal pair (made by socat), the
// other end left to a master: a test's own bytes, mbpoll or pymodbus. A pty does not pace bytes
// and takes no parity, so both ends use parity none.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

namespace tb::test {

constexpr int kRtuWaitMs = 5000;  // for things that take milliseconds: only a fault waits this long

// The Modbus CRC-16 of `frame`, low byte first, as it follows the frame on the line.
inline QByteArray modbusCrc(const QByteArray& frame) {
    quint16 crc = 0xFFFF;
    for (const char byte : frame) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return QByteArray{1, char(crc & 0xFF)} + char(crc >> 8);
}

// A whole RTU frame: the unit, the PDU and the CRC.
inline QByteArray rtuFrame(quint8 unit, const QByteArray& pdu) {
    const QByteArray frame = char(unit) + pdu;
    return frame + modbusCrc(frame);
}

class RtuGateway {
public:
    // Empty when socat is missing: the test is then skipped.
    static QString socat() { return QStandardPaths::findExecutable("socat"); }

    explicit RtuGateway(const QStringList& options = {}) {
        writeInputs("INP PORT= 3\r\nCDAS1=110\r\nCDAS2=111\r\nCDAS3=112\r\nCDAS4=132\r\n");
        slaveEnd = lines.filePath("gateway.tty");
        masterEnd = lines.filePath("master.tty");
        pair.start(socat(), {"pty,raw,echo=0,link=" + slaveEnd, "pty,raw,echo=0,link=" + masterEnd});
        if (!pair.waitForStarted(kRtuWaitMs)) return;
        QElapsedTimer waited;
        waited.start();
        while (!(QFile::exists(slaveEnd) && QFile::exists(masterEnd)) && waited.elapsed() < kRtuWaitMs) QTest::qWait(10);
        process.start(GATEWAY_EXE, QStringList{"--rtu", slaveEnd, "--parity", "none"} + options + QStringList{dir.path()});
        if (!process.waitForStarted(kRtuWaitMs)) return;
        while (!process.canReadLine() && process.waitForReadyRead(kRtuWaitMs)) {
        }
        serving = process.readLine().contains("serving unit");
    }
    ~RtuGateway() {
        process.kill();
        process.waitForFinished(kRtuWaitMs);
        pair.kill();
        pair.waitForFinished(kRtuWaitMs);
    }

    void writeInputs(const QByteArray& text) {
        QFile temporary(dir.filePath(".inp.txt.tmp"));
        QVERIFY(temporary.open(QIODevice::WriteOnly));
        temporary.write(text);
        temporary.close();
        std::filesystem::rename(dir.filePath(".inp.txt.tmp").toStdString(), dir.filePath("inp.txt").toStdString());
    }
    QByteArray outText() const {
        QFile file(dir.filePath("out.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;    // the exchange directory
    QTemporaryDir lines;  // where the pty pair's two ends are named
    QString slaveEnd;
    QString masterEnd;
    QProcess pair;
    QProcess process;
    bool serving = false;
};

// The master's end of the line, spoken to byte by byte.
class RawMaster {
public:
    explicit RawMaster(const QString& device) {
        port.setPortName(device);
        opened = port.open(QIODevice::ReadWrite);
    }
    // Sends `bytes`, after a silence long enough that the slave takes them as a new frame.
    void send(const QByteArray& bytes) {
        QTest::qWait(kFrameGapMs);
        port.write(bytes);
        port.waitForBytesWritten(kRtuWaitMs);
    }
    // The next answer of `size` bytes, or what came of it within the wait.
    QByteArray answer(qsizetype size, int waitMs = kRtuWaitMs) {
        QElapsedTimer waited;
        waited.start();
        while (buffer_.size() < size && waited.elapsed() < waitMs) {
            if (port.waitForReadyRead(waitMs - static_cast<int>(waited.elapsed()))) buffer_ += port.readAll();
        }
        const QByteArray one = buffer_.left(size);
        buffer_.remove(0, size);
        return one;
    }
    // Sends `request` and polls again after a master's response timeout while nothing comes back,
    // as a master does. A pty does not keep the silence between two frames: on a busy machine
    // the slave can read a frame it must ignore and the next one in one burst, and drop both.
    QByteArray ask(const QByteArray& request, qsizetype size) {
        QElapsedTimer waited;
        waited.start();
        QByteArray got;
        while (got.isEmpty() && waited.elapsed() < kRtuWaitMs) {
            send(request);
            got = answer(size, kResponseTimeoutMs);
        }
        return got.size() < size ? got + answer(size - got.size()) : got;
    }

    QSerialPort port;
    bool opened = false;

private:
    // Far more than 3.5 characters at 19200 baud (2 ms): a pty hands bytes over in bursts.
    static constexpr int kFrameGapMs = 20;
    static constexpr int kResponseTimeoutMs = 1000;
    QByteArray buffer_;
};

}  // namespace tb::test
