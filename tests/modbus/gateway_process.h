#pragma once
// tracker-bench-modbus run as a program on a temporary exchange directory, with a port the
// system chooses, and a Modbus TCP client of raw bytes to talk to it.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <optional>

#include "adu.h"

namespace tb::test {

constexpr int kWaitMs = 5000;  // for things that take milliseconds: only a fault waits this long

class GatewayProcess {
public:
    explicit GatewayProcess(const QStringList& options = {}, bool withInputs = true) {
        if (withInputs) writeInputs("INP PORT= 3\r\nCDAS1=110\r\nCDAS2=111\r\nCDAS3=112\r\nCDAS4=132\r\n");
        process.start(GATEWAY_EXE, QStringList{dir.path(), "--port", "0"} + options);
        if (!process.waitForStarted(kWaitMs)) return;
        // The first line says where it listens: "... listening on 127.0.0.1:PORT, ...".
        while (!process.canReadLine() && process.waitForReadyRead(kWaitMs)) {
        }
        const QByteArray line = process.readLine();
        const qsizetype colon = line.indexOf(':', line.indexOf("listening on "));
        if (colon > 0) port = static_cast<quint16>(line.mid(colon + 1, line.indexOf(',') - colon - 1).toUInt());
    }
    ~GatewayProcess() {
        process.kill();
        process.waitForFinished(kWaitMs);
    }

    // As the bench does: written beside it and renamed into place.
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

    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
};

class RawClient {
public:
    explicit RawClient(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        connected = socket.waitForConnected(kWaitMs);
    }

    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.waitForBytesWritten(kWaitMs);
    }
    // One whole answer, or none within `timeoutMs`.
    std::optional<QByteArray> answer(int timeoutMs = kWaitMs) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            if (buffer_.size() >= 6) {
                const qsizetype whole = 6 + ((quint8(buffer_[4]) << 8) | quint8(buffer_[5]));
                if (buffer_.size() >= whole) {
                    const QByteArray one = buffer_.left(whole);
                    buffer_.remove(0, whole);
                    return one;
                }
            }
            const qint64 left = timeoutMs - waited.elapsed();
            if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left))) return std::nullopt;
            buffer_ += socket.readAll();
        }
    }
    // The PDU of the answer to `pdu`, sent as unit `unit`.
    QByteArray ask(const QByteArray& pdu, quint8 unit = 1) {
        const quint16 transaction = ++transaction_;
        send(adu(transaction, unit, pdu));
        const auto whole = answer();
        if (!whole || whole->size() < 8 || whole->left(2) != adu(transaction, unit, {}).left(2)) return {};
        return whole->mid(7);
    }
    // Whether the server closes the connection within `timeoutMs`.
    bool closedByServer(int timeoutMs = kWaitMs) {
        if (socket.state() == QAbstractSocket::UnconnectedState) return true;
        socket.waitForDisconnected(timeoutMs);
        return socket.state() == QAbstractSocket::UnconnectedState;
    }

    QTcpSocket socket;
    bool connected = false;

private:
    QByteArray buffer_;
    quint16 transaction_ = 0;
};

// The answer to `pdu` on a new connection, asked again while the server turns the connection
// away: it may not have seen yet that another client left.
inline QByteArray askAsNewClient(quint16 port, const QByteArray& pdu) {
    constexpr int kAttempts = 100;
    constexpr int kPauseMs = 20;
    for (int attempt = 0; attempt < kAttempts; QTest::qWait(kPauseMs), ++attempt) {
        RawClient client(port);
        if (const QByteArray answer = client.ask(pdu); !answer.isEmpty()) return answer;
    }
    return {};
}

// Register values in a read answer ("04 10 ..."): the words after the byte count.
inline QList<int> words(const QByteArray& pdu) {
    QList<int> values;
    for (qsizetype at = 2; at + 1 < pdu.size(); at += 2) values.append((quint8(pdu[at]) << 8) | quint8(pdu[at + 1]));
    return values;
}

}  // namespace tb::test
