// tracker-bench-modbus DIR: a Modbus TCP server that stands for the tracker's I/O and talks to
// the bench through the exchange files in DIR.

#include <QCoreApplication>
#include <iostream>

#include "modbus/gateway.h"
#include "modbus/gateway_options.h"
#include "modbus/gateway_server.h"
#include "modbus/stop_signals.h"

namespace {

constexpr int kExitCannotRun = 1;
constexpr int kExitUsage = 2;

int fail(const QString& text, int status) {
    std::cerr << "tracker-bench-modbus: " << text.toStdString() << std::endl;
    return status;
}

QString hostAndPort(const QHostAddress& address, quint16 port) {
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? "[" + address.toString() + "]"
                                                                             : address.toString();
    return host + ":" + QString::number(port);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    tb::modbus::StopSignals stopSignals([](int) { QCoreApplication::quit(); });
    if (!stopSignals.isValid()) return fail("cannot watch for stop signals", kExitCannotRun);

    const auto parsed = tb::modbus::parseGatewayOptions(QCoreApplication::arguments());
    switch (parsed.action) {
    case tb::modbus::ParsedOptions::Action::Help:
    case tb::modbus::ParsedOptions::Action::Version:
        std::cout << parsed.text.toStdString() << std::endl;
        return 0;
    case tb::modbus::ParsedOptions::Action::UsageError:
        return fail(parsed.text, kExitUsage);
    case tb::modbus::ParsedOptions::Action::Run:
        break;
    }
    const tb::modbus::GatewayOptions& options = parsed.options;

    // Listening comes first: a gateway that cannot run leaves DIR as it found it.
    tb::modbus::GatewayServer server(options.server);
    if (const QString failure = server.listen(options.listen, options.port); !failure.isEmpty())
        return fail("cannot listen on " + hostAndPort(options.listen, options.port) + ": " + failure, kExitCannotRun);
    if (!options.listen.isLoopback())
        std::cerr << "tracker-bench-modbus: warning: listening on " << options.listen.toString().toStdString()
                  << ", beyond this machine; Modbus has no authentication: whoever reaches the port drives the motors"
                  << std::endl;
    tb::modbus::Gateway gateway(server, options.directory, options.times, options.sending);
    server.setObserver(&gateway);
    if (const QString failure = gateway.start(); !failure.isEmpty()) return fail(failure, kExitCannotRun);
    std::cout << "tracker-bench-modbus: listening on " << hostAndPort(options.listen, server.listeningPort()).toStdString()
              << ", exchange directory " << options.directory.toStdString() << std::endl;

    const int status = QCoreApplication::exec();
    gateway.stop();
    return status;
}
