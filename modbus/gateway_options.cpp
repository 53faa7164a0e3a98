/*
 * Turns the command line into a ParsedOptions: settings to run with, a text to print, or a usage
 * error. parseGatewayOptions declares the options, deals with help and version, then checks the
 * directory, the transport and the times in turn, and returns at the first fault. Defaults are
 * given as text and pass through the same range checks as typed values. The --rtu branch hands the
 * line settings to parseSerialLine, and each transport refuses the options that belong to the
 * other.
 */
#include "modbus/gateway_options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QMap>

namespace tb::modbus {
namespace {

constexpr int kMaxUnitId = 255;
constexpr int kMaxPort = 65535;
// 86,400,000 ms, which fits in an int.
constexpr int kMaxTimeMs = 24 * 60 * 60 * 1000;  // a day
constexpr int kMaxClientsLimit = 1024;
constexpr int kFirstSerialUnit = 1;  // 0 is the broadcast address
constexpr int kLastSerialUnit = 247;
constexpr int kMaxBaud = 4000000;
// Past the watchdog's and the resend's second, a command would wait longer than they do.
constexpr int kMaxWriteIntervalMs = 1000;

// `text` as a whole number from `min` to `max`.
std::optional<int> wholeNumber(const QString& text, int min, int max) {
    // toInt clears `ok` for empty text, trailing letters or a number too large for an int, so
    // "20ms" is refused rather than read as 20.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max) return std::nullopt;
    return value;
}

// The error texts build their limits from the same constants as the checks, so the two cannot
// drift apart.
QString range(int min, int max) {
    return QString::number(min) + ".." + QString::number(max);
}

// The serial line of --rtu into `options`. Empty when it is well given, otherwise what is wrong.
QString parseSerialLine(const QCommandLineParser& parser, const QCommandLineOption& rtu, const QCommandLineOption& baud,
                        const QCommandLineOption& parity, const QCommandLineOption& stopBits,
                        const QCommandLineOption& unit, GatewayOptions& options) {
    // Filled in locally and copied to `options` at the end, so a rejected line leaves
    // options.serial unset.
    SerialLine line;
    line.device = parser.value(rtu);
    if (line.device.isEmpty()) return "--rtu takes a serial port, such as /dev/ttyUSB0";
    const auto rate = wholeNumber(parser.value(baud), 1, kMaxBaud);
    if (!rate) return "--baud takes " + range(1, kMaxBaud);
    line.baud = *rate;
    static const QMap<QString, QSerialPort::Parity> parities{
        {"none", QSerialPort::NoParity}, {"even", QSerialPort::EvenParity}, {"odd", QSerialPort::OddParity}};
    // Tested before the lookup, since value() returns a default for an unknown key instead of
    // failing. The match is case-sensitive: "Even" is refused.
    if (!parities.contains(parser.value(parity))) return "--parity takes none, even or odd";
    line.parity = parities.value(parser.value(parity));
    const auto stops = wholeNumber(parser.value(stopBits), 1, 2);
    if (!stops) return "--stop-bits takes 1 or 2";
    line.stopBits = *stops == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop;
    // --unit has no default text, so without it the line keeps the unit that SerialLine starts
    // with.
    if (parser.isSet(unit)) {
        const auto id = wholeNumber(parser.value(unit), kFirstSerialUnit, kLastSerialUnit);
        if (!id) return "--unit takes " + range(kFirstSerialUnit, kLastSerialUnit) + " on a serial line";
        line.unit = *id;
    }
    // A set options.serial is what selects the serial line instead of TCP.
    options.serial = line;
    return {};
}

}  // namespace

// Prints nothing and does not exit: the caller acts on `action`. The options are meant for use
// only when it is Run, since an error may leave them partly filled.
ParsedOptions parseGatewayOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A Modbus TCP server (or, with --rtu, a Modbus RTU slave on a serial line) that stands for the\n"
        "tracker's I/O: it publishes each inp.txt the bench writes in DIR and sends the commands a\n"
        "Modbus master writes as out.txt.");
    parser.addPositionalArgument("DIR", "The bench's exchange directory, where inp.txt and out.txt are.");
    const QCommandLineOption listen("listen", "Listen on ADDR (default 127.0.0.1). Modbus has no authentication.", "ADDR",
                                    "127.0.0.1");
    // The default texts here replace the initial values in GatewayOptions and the structs inside
    // it, so a changed default must be changed here, and in the help text beside it. The resend
    // time has no option and keeps its value from GatewayTimes.
    const QCommandLineOption port("port", "Listen on port N (default 5020; 0: one the system chooses).", "N", "5020");
    const QCommandLineOption unit("unit", "Answer unit id ID only, 0..255 (default: any; with --rtu 1..247, default 1).",
                                  "ID");
    const QCommandLineOption maxClients(
        "max-clients", "Serve at most N clients at once (default 16); one more closes the one idle the longest.", "N",
        "16");
    const QCommandLineOption idleTimeout(
        "idle-timeout", "Close a connection that sent no whole request for MS ms (default 30000; 0: never).", "MS",
        "30000");
    const QCommandLineOption minWriteInterval(
        "min-write-interval", "Write out.txt at most once in MS ms, the latest command (default 1; 0: at once).", "MS",
        "1");
    const QCommandLineOption watchdog(
        "watchdog", "Stop the motors after MS ms without a valid request (default 1000; 0: never).", "MS", "1000");
    const QCommandLineOption stale("stale", "Flag the inputs stale after MS ms without a new inp.txt (default 1000).",
                                   "MS", "1000");
    const QCommandLineOption rtu("rtu", "Be a Modbus RTU slave on the serial port DEVICE instead of a TCP server.",
                                 "DEVICE");
    const QCommandLineOption baud("baud", "With --rtu: the line's baud rate (default 19200).", "N", "19200");
    const QCommandLineOption parity("parity", "With --rtu: none, even or odd (default even).", "PARITY", "even");
    const QCommandLineOption stopBits("stop-bits", "With --rtu: 1 or 2 (default 1).", "N", "1");
    const QCommandLineOption lockstep(
        "lockstep",
        "For a bench in lockstep: answer each inp.txt a client has read with the next command it writes, changed "
        "or not, and send nothing else but changes (no resend every second).");
    parser.addOptions({listen, port, unit, maxClients, idleTimeout, rtu, baud, parity, stopBits, watchdog, stale,
                       minWriteInterval, lockstep});
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    ParsedOptions parsed;
    // Returns a copy of `parsed`, so each check below can report and leave in one statement.
    const auto usageError = [&parsed](const QString& text) {
        parsed.action = ParsedOptions::Action::UsageError;
        parsed.text = text + "\nTry 'tracker-bench-modbus --help'.";
        return parsed;
    };
    // parse() only records what it finds, where process() would print and exit by itself; help and
    // version are therefore tested by hand.
    if (!parser.parse(arguments)) return usageError(parser.errorText());
    // Help and version come before the DIR check, so that they work without a directory.
    if (parser.isSet(help)) {
        parsed.action = ParsedOptions::Action::Help;
        parsed.text = parser.helpText();
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.action = ParsedOptions::Action::Version;
        parsed.text = "tracker-bench-modbus " TB_VERSION;
        return parsed;
    }

    GatewayOptions& options = parsed.options;
    const QStringList operands = parser.positionalArguments();
    // Both a missing DIR and a second operand end here.
    if (operands.size() != 1) return usageError("give one DIR, the bench's exchange directory");
    options.directory = operands.front();
    // A path that does not exist fails this test as well.
    if (!QFileInfo(options.directory).isDir()) return usageError(options.directory + " is not a directory");

    // setAddress takes a literal address and resolves no names, so "localhost" is refused.
    if (!options.listen.setAddress(parser.value(listen)))
        return usageError("--listen takes an IPv4 or IPv6 address, not '" + parser.value(listen) + "'");
    const auto portNumber = wholeNumber(parser.value(port), 0, kMaxPort);
    if (!portNumber) return usageError("--port takes " + range(0, kMaxPort));
    options.port = static_cast<quint16>(*portNumber);
    if (parser.isSet(rtu)) {
        // isSet tells an option that was typed from one that merely has a default; value() would
        // return a text in both cases.
        for (const QCommandLineOption& tcpOnly : {listen, port, maxClients, idleTimeout})
            if (parser.isSet(tcpOnly)) return usageError("--" + tcpOnly.names().front() + " is for TCP, not with --rtu");
        if (QString failure = parseSerialLine(parser, rtu, baud, parity, stopBits, unit, options); !failure.isEmpty())
            return usageError(failure);
    } else {
        for (const QCommandLineOption& serialOnly : {baud, parity, stopBits})
            if (parser.isSet(serialOnly)) return usageError("--" + serialOnly.names().front() + " is for --rtu");
        if (parser.isSet(unit)) {
            // The optional is stored as it comes: a number from 0 to 255 limits the server to that
            // unit, while without --unit it is not touched. Here 0 is allowed, unlike on a serial
            // line.
            options.server.unit = wholeNumber(parser.value(unit), 0, kMaxUnitId);
            if (!options.server.unit) return usageError("--unit takes " + range(0, kMaxUnitId));
        }
    }
    // From here on the checks run for both transports. With --rtu the client limit and idle time
    // can only be the defaults, since typed ones were refused above.
    const auto clients = wholeNumber(parser.value(maxClients), 1, kMaxClientsLimit);
    if (!clients) return usageError("--max-clients takes " + range(1, kMaxClientsLimit));
    options.server.maxClients = *clients;
    const auto idleMs = wholeNumber(parser.value(idleTimeout), 0, kMaxTimeMs);
    if (!idleMs) return usageError("--idle-timeout takes " + range(0, kMaxTimeMs) + " ms");
    options.server.idleTimeout = std::chrono::milliseconds(*idleMs);
    // 0 passes and turns the watchdog off: the gateway starts its timer only for a time above 0.
    const auto watchdogMs = wholeNumber(parser.value(watchdog), 0, kMaxTimeMs);
    if (!watchdogMs) return usageError("--watchdog takes " + range(0, kMaxTimeMs) + " ms");
    options.times.watchdog = std::chrono::milliseconds(*watchdogMs);
    // The least value is 1, not 0, because the stale check has no off setting; at 0 each new file
    // would be flagged almost at once.
    const auto staleMs = wholeNumber(parser.value(stale), 1, kMaxTimeMs);
    if (!staleMs) return usageError("--stale takes " + range(1, kMaxTimeMs) + " ms");
    options.times.stale = std::chrono::milliseconds(*staleMs);
    // 0 lets each command be written at once, since any time since the last write is then long
    // enough.
    const auto writeMs = wholeNumber(parser.value(minWriteInterval), 0, kMaxWriteIntervalMs);
    if (!writeMs) return usageError("--min-write-interval takes " + range(0, kMaxWriteIntervalMs) + " ms");
    options.times.minWriteInterval = std::chrono::milliseconds(*writeMs);
    // Without the flag, `sending` keeps its initial value, Steady.
    if (parser.isSet(lockstep)) options.sending = Sending::Lockstep;
    return parsed;
}

}  // namespace tb::modbus
