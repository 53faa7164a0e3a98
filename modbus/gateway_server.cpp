#include "modbus/gateway_server.h"

#include <QModbusDeviceIdentification>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <deque>

#include "modbus/command_word.h"
#include "modbus/mbap_reader.h"
#include "modbus/register_map.h"

namespace tb::modbus {
namespace {

// Answers not yet taken by a client past this are not worth keeping: it is not reading them.
constexpr qint64 kMaxUnsentBytes = 64 * 1024;
// A client that sends part of a request and then nothing for this long has gone; its place is
// given to others. Each byte that comes restarts the wait, so a slow sender keeps its place.
constexpr auto kPartRequestTimeout = std::chrono::seconds(10);
constexpr int kListenBacklog = 1024;

// The public function codes Qt's server carries out; every other one is IllegalFunction.
constexpr std::array<std::uint8_t, 11> kServedFunctions = {
    QModbusPdu::ReadCoils,          QModbusPdu::ReadDiscreteInputs,     QModbusPdu::ReadHoldingRegisters,
    QModbusPdu::ReadInputRegisters, QModbusPdu::WriteSingleCoil,        QModbusPdu::WriteSingleRegister,
    QModbusPdu::WriteMultipleCoils, QModbusPdu::WriteMultipleRegisters, QModbusPdu::MaskWriteRegister,
    QModbusPdu::ReadWriteMultipleRegisters, QModbusPdu::EncapsulatedInterfaceTransport,
};

}  // namespace

// One client's requests, framed from the bytes Qt is about to read. Qt's own handler of the
// socket's readyRead runs after this one, takes the same bytes and, for each request, calls
// processRequest, which takes the request from the front of `queue`.
class GatewayServer::Connection : public QObject {
public:
    Connection(QTcpSocket* socket, GatewayServer* server) : QObject(socket), socket_(socket), server_(server) {
        restOfRequest_.setSingleShot(true);
        restOfRequest_.setInterval(kPartRequestTimeout);
        QObject::connect(&restOfRequest_, &QTimer::timeout, this, &Connection::drop);
    }
    ~Connection() override {
        if (server_) server_->clientLeft(this);
    }

    void bytesArrived() {
        if (socket_->bytesToWrite() > kMaxUnsentBytes) return drop();
        reader_.append(socket_->peek(socket_->bytesAvailable()));
        MbapRequest request;
        for (;;) {
            switch (reader_.next(request)) {
            case MbapReader::Result::Request:
                if (!server_->settings_.unit || *server_->settings_.unit == request.unit)
                    queue.push_back(std::move(request));
                continue;
            case MbapReader::Result::NeedMore:
                if (reader_.holdsPartOfARequest())
                    restOfRequest_.start();
                else
                    restOfRequest_.stop();
                return server_->requestsArrived(this);
            case MbapReader::Result::Malformed:
                return drop();
            }
        }
    }

    void left() {
        if (server_) server_->clientLeft(this);
    }

    std::deque<MbapRequest> queue;
    bool counted = true;  // among the server's clients

private:
    void drop() {
        // Qt's handler must not see these bytes, nor any later ones.
        QObject::disconnect(socket_, &QTcpSocket::readyRead, nullptr, nullptr);
        queue.clear();
        restOfRequest_.stop();
        socket_->abort();
    }

    QTcpSocket* socket_;
    QPointer<GatewayServer> server_;  // gone first when the server closes down with its sockets
    MbapReader reader_;
    QTimer restOfRequest_;
};

class GatewayServer::Observer : public QModbusTcpConnectionObserver {
public:
    explicit Observer(GatewayServer* server) : server_(server) {}
    bool acceptNewConnection(QTcpSocket* socket) override { return server_->admit(socket); }

private:
    GatewayServer* server_;
};

GatewayServer::GatewayServer(Settings settings, QObject* parent)
    : QModbusTcpServer(parent), settings_(settings) {
    if (settings_.unit) setServerAddress(*settings_.unit);
    installConnectionObserver(new Observer(this));
    // What a SCADA tool's "read device identification" (function 0x2B) shows.
    QModbusDeviceIdentification identity;
    identity.insert(QModbusDeviceIdentification::VendorNameObjectId, "Tracker Bench");
    identity.insert(QModbusDeviceIdentification::ProductCodeObjectId, "tracker-bench-modbus");
    identity.insert(QModbusDeviceIdentification::MajorMinorRevisionObjectId, TB_VERSION);
    identity.setConformityLevel(QModbusDeviceIdentification::BasicConformityLevel);
    setValue(QModbusServer::DeviceIdentification, QVariant::fromValue(identity));
    // Clients that connect faster than they are taken in wait in the kernel's queue instead of
    // having their connection dropped (and tried again a second later).
    if (auto* listener = findChild<QTcpServer*>()) listener->setListenBacklogSize(kListenBacklog);
}

quint16 GatewayServer::listeningPort() const {
    const auto* listener = findChild<QTcpServer*>();
    return listener ? listener->serverPort() : 0;
}

bool GatewayServer::admit(QTcpSocket* socket) {
    if (clients_ >= settings_.maxClients) return false;
    ++clients_;
    auto* connection = new Connection(socket, this);
    // Connected before Qt connects its own handler, so it runs first.
    connect(socket, &QTcpSocket::readyRead, connection, &Connection::bytesArrived);
    connect(socket, &QTcpSocket::disconnected, connection, &Connection::left);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return true;
}

void GatewayServer::clientLeft(Connection* connection) {
    if (connection->counted) {
        connection->counted = false;
        --clients_;
    }
    if (processing_ == connection) processing_ = nullptr;
}

void GatewayServer::requestsArrived(Connection* connection) {
    processing_ = connection;
    // Qt answers only the unit id that is its server address: make it the next request's.
    if (!settings_.unit && !connection->queue.empty()) setServerAddress(connection->queue.front().unit);
}

QModbusResponse GatewayServer::processRequest(const QModbusPdu& pdu) {
    if (!processing_ || processing_->queue.empty()) {
        // Qt framed a request that was not seen here: it cannot be told apart from garbage.
        return QModbusExceptionResponse(pdu.functionCode(), QModbusExceptionResponse::IllegalFunction);
    }
    const MbapRequest request = std::move(processing_->queue.front());
    processing_->queue.pop_front();
    requestsArrived(processing_);
    return answer(request);
}

QModbusResponse GatewayServer::answer(const MbapRequest& request) {
    const auto function = static_cast<QModbusPdu::FunctionCode>(request.function);
    if (std::find(kServedFunctions.begin(), kServedFunctions.end(), request.function) == kServedFunctions.end())
        return QModbusExceptionResponse(function, QModbusExceptionResponse::IllegalFunction);
    quint16 command = 0;
    data(QModbusDataUnit::HoldingRegisters, kCommandRegister, &command);
    const auto written = registerValueAfterWrite(request.function, request.data, kCommandRegister, command);
    if (written && *written > kCommandMax)
        return QModbusExceptionResponse(function, QModbusExceptionResponse::IllegalDataValue);
    QModbusResponse response = QModbusTcpServer::processRequest(QModbusRequest(function, request.data));
    if (!response.isException()) emit requestServed(request.function);
    return response;
}

}  // namespace tb::modbus
