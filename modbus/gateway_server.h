#pragma once
// The Modbus TCP server: the gateway's tables (Qt's QModbusServer) behind its own handling of
// the connections, so that every master gets its turn:
// - Requests are framed by the header's length, and served in turn across the connections, a
//   few of each per turn, so that a client that pipelines a flood of requests cannot starve
//   another. A connection's queue is bounded: past it, its bytes wait in the kernel.
// - Any unit id is answered and echoed, unless told one; then others go unanswered.
// - A stream that cannot be framed (a wrong protocol id, a length of 0, 1 or more than a PDU
//   can hold) has its connection closed, as nothing after it can be framed.
// - A client that does not read its answers is dropped before they pile up in memory; one that
//   sends no complete request for the idle time is closed; when every place is taken, the
//   connection idle the longest is closed to admit a new one.

#include <QHostAddress>
#include <QModbusServer>
#include <QTcpServer>
#include <chrono>
#include <optional>
#include <vector>

#include "modbus/request_observer.h"

namespace tb::modbus {

struct MbapRequest;

class GatewayServer : public QModbusServer {
    Q_OBJECT
public:
    struct Settings {
        std::optional<int> unit;  // the one unit id answered; any when empty
        int maxClients = 16;
        std::chrono::milliseconds idleTimeout{30000};  // 0: never
    };

    explicit GatewayServer(Settings settings, QObject* parent = nullptr);
    ~GatewayServer() override;

    void setObserver(RequestObserver* observer) { observer_ = observer; }
    // Listens on `address` and `port` (0: one the system chooses). Empty on success, otherwise
    // the system's reason.
    QString listen(const QHostAddress& address, quint16 port);
    // The port it listens on, the one the system chose when asked for port 0.
    quint16 listeningPort() const { return listener_.serverPort(); }

protected:
    bool open() override;
    void close() override;

private:
    class Connection;
    friend class Connection;

    void admitPending();
    void closeLongestIdle();
    void scheduleTurn();
    void serveTurn();
    QByteArray answer(const MbapRequest& request, MasterId master);
    void retire(Connection* connection);

    Settings settings_;
    QTcpServer listener_;
    RequestObserver* observer_ = nullptr;
    std::vector<Connection*> connections_;  // in the order admitted, each a child of this
    MasterId nextMaster_ = 1;
    bool turnScheduled_ = false;
};

}  // namespace tb::modbus
