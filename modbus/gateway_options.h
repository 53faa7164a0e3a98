#pragma once
// The command line of tracker-bench-modbus.

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>

#include "modbus/gateway.h"
#include "modbus/gateway_server.h"
#include "modbus/rtu_server.h"

namespace tb::modbus {

struct GatewayOptions {
    QString directory;
    QHostAddress listen{QHostAddress::LocalHost};
    quint16 port = 5020;
    GatewayServer::Settings server;
    std::optional<SerialLine> serial;  // --rtu: a slave on this serial line instead of TCP
    GatewayTimes times;
    Sending sending = Sending::Steady;  // --lockstep: Sending::Lockstep
};

struct ParsedOptions {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    GatewayOptions options;
    QString text;  // the help, the version, or what is wrong with the command line
};

// `arguments` as main() gets them, the program's name first.
ParsedOptions parseGatewayOptions(const QStringList& arguments);

}  // namespace tb::modbus
