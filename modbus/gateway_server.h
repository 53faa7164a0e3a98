#pragma once
// The Modbus TCP server: Qt's QModbusTcpServer, with a look at each connection's requests
// before Qt takes them. That look mends what Qt 6.4 does not do as clients expect:
// - Qt answers one unit id only; the gateway answers any unless told one.
// - Qt parses the PDU by its function code, not by the header's length, and answers an
//   unknown function code with function byte 0x80. Here each request is answered from the
//   bytes the header frames, and an unknown code gets IllegalFunction under its own code
//   with the high bit set.
// - Qt frames past a wrong protocol id or a length of 0, 1 or more than a PDU can hold; here
//   such a connection is closed, as nothing after it can be framed.
// - A client that does not read its answers is dropped before they pile up in memory, and one
//   that stops halfway through a request is dropped after a while, so that it frees its place.

#include <QModbusTcpServer>
#include <optional>

class QTcpSocket;

namespace tb::modbus {

struct MbapRequest;

class GatewayServer : public QModbusTcpServer {
    Q_OBJECT
public:
    struct Settings {
        std::optional<int> unit;  // the one unit id answered; any when empty
        int maxClients = 16;      // further connections are closed at once
    };

    explicit GatewayServer(Settings settings, QObject* parent = nullptr);

    // The port it listens on once connected, the one the system chose when asked for port 0.
    quint16 listeningPort() const;
    int clientCount() const { return clients_; }

signals:
    // A request was answered without an exception; its function code, and the changes it made
    // to the tables already signalled.
    void requestServed(int function);

protected:
    QModbusResponse processRequest(const QModbusPdu& request) override;

private:
    class Connection;
    class Observer;

    bool admit(QTcpSocket* socket);
    void requestsArrived(Connection* connection);
    void clientLeft(Connection* connection);
    QModbusResponse answer(const MbapRequest& request);

    Settings settings_;
    int clients_ = 0;
    Connection* processing_ = nullptr;  // whose requests Qt is about to process
};

}  // namespace tb::modbus
