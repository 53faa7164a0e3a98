#include "modbus/gateway_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <deque>

#include "modbus/mbap_reader.h"
#include "modbus/request_rules.h"

namespace tb::modbus {
namespace {

using Clock = std::chrono::steady_clock;

// Answers not yet taken by a client past this are not worth keeping: it is not reading them.
constexpr qint64 kMaxUnsentBytes = 64 * 1024;
// A connection's requests served in one turn before the next connection's.
constexpr int kRequestsPerTurn = 4;
// Requests framed ahead of their turn; past this the connection's bytes wait, in Qt's bounded
// buffer and then in the kernel, which holds the client back.
constexpr std::size_t kMaxQueuedRequests = 64;
constexpr qint64 kReadChunk = 1024;
constexpr qint64 kReadBufferBytes = 64 * 1024;
constexpr int kListenBacklog = 1024;

}  // namespace

// One client: its socket, its requests framed from the bytes it sent, and when it last sent a
// whole one.
class GatewayServer::Connection : public QObject {
public:
    Connection(QTcpSocket* socket, MasterId master, GatewayServer& server)
        : QObject(&server), master(master), lastRequest(Clock::now()), socket_(socket), server_(server) {
        socket_->setParent(this);
        socket_->setReadBufferSize(kReadBufferBytes);
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(socket_, &QTcpSocket::readyRead, this, &Connection::readRequests);
        QObject::connect(socket_, &QTcpSocket::disconnected, this, [this] { server_.retire(this); });
        if (const auto idle = server_.settings_.idleTimeout; idle.count() > 0) {
            idle_.setSingleShot(true);
            idle_.setInterval(idle);
            QObject::connect(&idle_, &QTimer::timeout, this, &Connection::close);
            idle_.start();
        }
    }

    // Frames the requests that have come, up to the bound of the queue.
    void readRequests() {
        if (closed) return;
        if (socket_->bytesToWrite() > kMaxUnsentBytes) return close();
        while (queue.size() < kMaxQueuedRequests && socket_->bytesAvailable() > 0) {
            reader_.append(socket_->read(kReadChunk));
            MbapRequest request;
            for (MbapReader::Result result; (result = reader_.next(request)) != MbapReader::Result::NeedMore;) {
                if (result == MbapReader::Result::Malformed) return close();
                lastRequest = Clock::now();
                if (idle_.isActive()) idle_.start();
                if (!server_.settings_.unit || *server_.settings_.unit == request.unit)
                    queue.push_back(std::move(request));
            }
        }
        if (!queue.empty()) server_.scheduleTurn();
    }

    void send(const QByteArray& answer) {
        if (!closed) socket_->write(answer);
    }

    void close() {
        if (closed) return;
        closed = true;
        queue.clear();
        idle_.stop();
        socket_->abort();
        server_.retire(this);
    }

    const MasterId master;
    std::deque<MbapRequest> queue;
    Clock::time_point lastRequest;  // or when it came, before its first
    bool closed = false;

private:
    QTcpSocket* socket_;
    GatewayServer& server_;
    MbapReader reader_;
    QTimer idle_;
};

GatewayServer::GatewayServer(Settings settings, QObject* parent) : QModbusServer(parent), settings_(settings) {
    describeDevice(*this);
    // Clients that connect faster than they are taken in wait in the kernel's queue instead of
    // having their connection dropped (and tried again a second later).
    listener_.setListenBacklogSize(kListenBacklog);
    connect(&listener_, &QTcpServer::newConnection, this, &GatewayServer::admitPending);
}

GatewayServer::~GatewayServer() {
    listener_.close();
    // The connections go with this object's children; none may come back to it on the way.
    for (Connection* connection : connections_) connection->closed = true;
    connections_.clear();
}

QString GatewayServer::listen(const QHostAddress& address, quint16 port) {
    if (!listener_.listen(address, port)) return listener_.errorString();
    setState(ConnectedState);
    return {};
}

bool GatewayServer::open() {
    return listener_.isListening();
}

void GatewayServer::close() {
    listener_.close();
    setState(UnconnectedState);
}

void GatewayServer::admitPending() {
    while (QTcpSocket* socket = listener_.nextPendingConnection()) {
        if (static_cast<int>(connections_.size()) >= settings_.maxClients) closeLongestIdle();
        auto* connection = new Connection(socket, nextMaster_++, *this);
        connections_.push_back(connection);
        connection->readRequests();  // what came with the connection
    }
}

void GatewayServer::closeLongestIdle() {
    const auto longestIdle = std::min_element(
        connections_.begin(), connections_.end(),
        [](const Connection* a, const Connection* b) { return a->lastRequest < b->lastRequest; });
    if (longestIdle != connections_.end()) (*longestIdle)->close();
}

void GatewayServer::retire(Connection* connection) {
    const auto at = std::find(connections_.begin(), connections_.end(), connection);
    if (at == connections_.end()) return;
    connections_.erase(at);
    connection->closed = true;
    connection->deleteLater();
}

void GatewayServer::scheduleTurn() {
    if (turnScheduled_) return;
    turnScheduled_ = true;
    // Queued, so that the bytes other clients sent meanwhile are framed before the next turn.
    QMetaObject::invokeMethod(this, &GatewayServer::serveTurn, Qt::QueuedConnection);
}

void GatewayServer::serveTurn() {
    turnScheduled_ = false;
    const std::vector<Connection*> turn = connections_;  // retired ones are deleted later, not now
    for (Connection* connection : turn) {
        for (int served = 0; served < kRequestsPerTurn && !connection->closed && !connection->queue.empty(); ++served) {
            const MbapRequest request = std::move(connection->queue.front());
            connection->queue.pop_front();
            connection->send(answer(request, connection->master));
        }
        connection->readRequests();
    }
    for (const Connection* connection : connections_)
        if (!connection->queue.empty()) return scheduleTurn();
}

QByteArray GatewayServer::answer(const MbapRequest& request, MasterId master) {
    if (observer_) observer_->requestArriving();
    QModbusResponse response;
    if (auto refused = refusal(*this, request.function, request.data, Line::Tcp))
        response = *refused;
    else
        response = processRequest(QModbusRequest(static_cast<QModbusPdu::FunctionCode>(request.function), request.data));
    if (observer_) {
        if (const auto failure = observer_->requestCarriedOut(request.function, !response.isException(), master))
            response = QModbusExceptionResponse(static_cast<QModbusPdu::FunctionCode>(request.function), *failure);
    }
    // The header of the answer: the request's transaction and unit ids, protocol 0, its length.
    const QByteArray pdu = char(quint8(response.functionCode()) | (response.isException() ? QModbusPdu::ExceptionByte : 0))
                           + response.data();
    const auto length = static_cast<quint16>(pdu.size() + 1);
    QByteArray adu;
    for (const quint16 word : {quint16(request.transaction), quint16(0), length}) {
        adu.append(char(word >> 8));
        adu.append(char(word & 0xFF));
    }
    adu.append(char(request.unit));
    return adu + pdu;
}

}  // namespace tb::modbus
