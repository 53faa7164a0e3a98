// tracker-bench-modbus DIR: a Modbus TCP server, or with --rtu a Modbus RTU slave on a serial
// line, that stands for the tracker's I/O and talks to the bench through the exchange files in DIR.

#include <QCoreApplication>
#include <QLoggingCategory>
#include <iostream>

#include "modbus/gateway.h"
#include "modbus/gateway_options.h"
#include "modbus/gateway_server.h"
#include "modbus/rtu_server.h"
#include "modbus/stop_signals.h"

namespace {

constexpr int kExitCannotRun = 1;
constexpr int kExitUsage = 2;

// Hands the status back so that main can report a failure and return in one statement.
int fail(const QString& text, int status) {
    std::cerr << "tracker-bench-modbus: " << text.toStdString() << std::endl;
    return status;
}

QString hostAndPort(const QHostAddress& address, quint16 port) {
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? "[" + address.toString() + "]"
                                                                             : address.toString();
    return host + ":" + QString::number(port);
}

QString lineSettings(const tb::modbus::SerialLine& line) {
    const char parity = line.parity == QSerialPort::NoParity ? 'N' : line.parity == QSerialPort::EvenParity ? 'E' : 'O';
    return QString::number(line.baud) + " baud, 8" + parity + (line.stopBits == QSerialPort::TwoStop ? "2" : "1");
}

// Serves `server` through the gateway until a stop signal. The server is already listening:
// only now is DIR touched.
template <typename Server>
int serve(Server& server, const tb::modbus::GatewayOptions& options, const QString& where) {
    tb::modbus::Gateway gateway(server, options.directory, options.times, options.sending);
    server.setObserver(&gateway);
    if (const QString failure = gateway.start(); !failure.isEmpty()) return fail(failure, kExitCannotRun);
    std::cout << "tracker-bench-modbus: " << where.toStdString() << ", exchange directory "
              << options.directory.toStdString() << std::endl;
    const int status = QCoreApplication::exec();
    gateway.stop();
    server.setObserver(nullptr);
    return status;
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
    // A frame with a wrong CRC or of no known size is ignored, as a slave must, without a word.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.modbus*=false"));

    // The line or the port comes first: a gateway that cannot run leaves DIR as it found it.
    if (options.serial) {
        const tb::modbus::SerialLine& line = *options.serial;
        tb::modbus::RtuServer server(line);
        if (const QString failure = server.openLine(line); !failure.isEmpty())
            return fail("cannot open " + line.device + ": " + failure, kExitCannotRun);
        // A board unplugged takes the line away: the gateway stops (the motors with it) and says so.
        int lineFailed = 0;
        QObject::connect(&server, &QModbusDevice::errorOccurred, &server, [&](QModbusDevice::Error error) {
            if (error != QModbusDevice::ConnectionError || server.state() == QModbusDevice::ConnectedState) return;
            std::cerr << "tracker-bench-modbus: the serial line " << line.device.toStdString()
                      << " failed: " << server.errorString().toStdString() << std::endl;
            lineFailed = kExitCannotRun;
            QCoreApplication::quit();
        });
        const int status = serve(server, options,
                                 "serving unit " + QString::number(line.unit) + " on " + line.device + " (" +
                                     lineSettings(line) + ")");
        return lineFailed ? lineFailed : status;
    }
    tb::modbus::GatewayServer server(options.server);
    if (const QString failure = server.listen(options.listen, options.port); !failure.isEmpty())
        return fail("cannot listen on " + hostAndPort(options.listen, options.port) + ": " + failure, kExitCannotRun);
    if (!options.listen.isLoopback())
        std::cerr << "tracker-bench-modbus: warning: listening on " << options.listen.toString().toStdString()
                  << ", beyond this machine; Modbus has no authentication: whoever reaches the port drives the motors"
                  << std::endl;
    return serve(server, options, "listening on " + hostAndPort(options.listen, server.listeningPort()));
}
