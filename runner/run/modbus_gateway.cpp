/*
 * Finds the gateway program, starts it on the run's exchange directory and learns from its printed
 * output when it serves and on which port. For a serial link it first waits for the board's device
 * or has socat make a pty pair, since the gateway needs the line's name as an argument. Output
 * observers fill in the members while waitUntil() processes events, so start() blocks its caller
 * but not the event loop. Stopping goes the other way round, the gateway before socat.
 */
#include "runner/run/modbus_gateway.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace tb::run {

namespace {

constexpr char kProgramName[] = "tracker-bench-modbus";
// The line in which it says where it listens, once it does: "... listening on 127.0.0.1:40123, ...".
const QRegularExpression kListeningLine(QStringLiteral("listening on [^\\n]*:(\\d+), exchange directory"));
// Over a serial line: "... serving unit 1 on /dev/pts/7 (19200 baud, 8N1), exchange directory ...".
const QRegularExpression kServingLine(QStringLiteral("serving unit \\d+ on [^\\n]*, exchange directory"));
// socat -d -d names each end of its pty pair: "... N PTY is /dev/pts/7".
const QRegularExpression kPtyLine(QStringLiteral("PTY is (/dev/\\S+)"));
// How often a board's serial port not yet plugged in is looked for.
constexpr std::chrono::milliseconds kLookForDeviceEvery{100};
// What it may print before that line: a few diagnostics at most.
constexpr qsizetype kMaxFirstLinesBytes = 64 * 1024;

}  // namespace

// The first candidate that is an executable file wins, and its path is given with links resolved.
// When neither is, path stays empty and sought reads "<first> and <second>".
ModbusGatewayProgram findModbusGateway(const QString& runnerDir) {
    const QDir dir(runnerDir);
    const QStringList candidates{dir.filePath(kProgramName), dir.filePath(QStringLiteral("../modbus/") + kProgramName)};
    ModbusGatewayProgram found;
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) {
            found.path = info.canonicalFilePath();
            return found;
        }
        found.sought += (found.sought.isEmpty() ? "" : " and ") + QDir::cleanPath(info.absoluteFilePath());
    }
    return found;
}

// Each step needs the one before: the line must exist before the arguments can name it, and the
// program must run before it can say that it serves. A failing step leaves its reason in error_.
bool ModbusGateway::start(const QString& program, LinkKind link, const QString& exchangeDir, bool lockstep,
                          ControllerLog& log, const std::function<bool()>& stopWhen, const QString& device) {
    QStringList arguments;
    if (link == LinkKind::ModbusRtu && !device.isEmpty()) {
        if (!awaitDevice(device, log, stopWhen)) return false;
        arguments << QStringLiteral("--rtu") << device;
    } else if (link == LinkKind::ModbusRtu) {
        if (!startPtyPair(log, stopWhen)) return false;
        arguments << QStringLiteral("--rtu") << gatewayTty_ << QStringLiteral("--parity") << QStringLiteral("none");
    } else {
        // Port 0 lets the system pick a free port; outputRead() takes the real number from the
        // line the gateway prints.
        arguments << QStringLiteral("--listen") << QStringLiteral("127.0.0.1") << QStringLiteral("--port")
                  << QStringLiteral("0");
    }
    if (lockstep) arguments << QStringLiteral("--lockstep") << QStringLiteral("--watchdog") << QStringLiteral("0");
    arguments << QStringLiteral("--") << exchangeDir;
    // Set before the start, so that the first lines are not missed. The observer holds this, so
    // the object must stay where it is.
    process_.observeOutput([this](const QByteArray& output) { outputRead(output); });
    if (!process_.start(program, arguments, exchangeDir, log)) {
        error_ = process_.error();
        return false;
    }
    return waitUntil([this] { return serving_; }, process_, QStringLiteral("it did not say where it serves"), stopWhen);
}

// socat names its two ends one after the other: with /dev/pts/7 and then /dev/pts/8, the gateway
// gets 7 and the controller 8. Until both are known neither member is set.
bool ModbusGateway::startPtyPair(ControllerLog& log, const std::function<bool()>& stopWhen) {
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty()) {
        error_ = QStringLiteral("the Modbus RTU link needs socat for its pty pair, which is not installed");
        return false;
    }
    ptyPair_ = std::make_unique<ControllerProcess>();
    ptyPair_->observeOutput([this](const QByteArray& output) {
        if (!controllerTty_.isEmpty() || ptyLines_.size() > kMaxFirstLinesBytes) return;
        ptyLines_ += output;
        QStringList ends;
        for (const auto& match : kPtyLine.globalMatch(QString::fromUtf8(ptyLines_))) ends << match.captured(1);
        if (ends.size() < 2) return;
        gatewayTty_ = ends[0];
        controllerTty_ = ends[1];
    });
    // Raw and without echo at both ends: bytes pass as they are, in both directions.
    const QStringList arguments{QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
                                QStringLiteral("pty,raw,echo=0")};
    if (!ptyPair_->start(socat, arguments, QDir::tempPath(), log)) {
        error_ = QStringLiteral("socat could not be started: ") + ptyPair_->error();
        return false;
    }
    // controllerTty_ is set last, so once it is there gatewayTty_ is too.
    return waitUntil([this] { return !controllerTty_.isEmpty(); }, *ptyPair_,
                     QStringLiteral("socat did not name its pty pair"), stopWhen);
}

bool ModbusGateway::awaitDevice(const QString& device, ControllerLog& log, const std::function<bool()>& stopWhen) {
    if (QFileInfo::exists(device)) return true;
    log.append(QStringLiteral("tracker-bench-run: waiting for %1 (the board's serial port) to be plugged in\n")
                   .arg(device)
                   .toUtf8());
    // A device node appears without a file event worth watching for: look again every so often.
    QTimer look;
    // Nothing is connected to this timer: its events only wake the loop below, so that the device
    // and stopWhen are looked at again every 100 ms.
    look.start(kLookForDeviceEvery);
    while (!QFileInfo::exists(device)) {
        if (stopWhen()) {
            error_ = QStringLiteral("the run was stopped while waiting for ") + device;
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The order of the checks decides the outcome: done comes first, so a process that served and
// ended in the same round of events still counts as a success here, and an end is reported rather
// than a timeout. The deadline's own event wakes the loop when nothing else happens.
bool ModbusGateway::waitUntil(const std::function<bool()>& done, ControllerProcess& process, const QString& what,
                              const std::function<bool()>& stopWhen) {
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] { late = true; });
    deadline.start(kStartsWithin);
    // Its output and its end both arrive as events.
    while (!done()) {
        if (process.hasExited()) {
            error_ = QStringLiteral("it ended (%1)").arg(process.exitDescription());
            return false;
        }
        if (late) {
            error_ = QStringLiteral("%1 within %2 s").arg(what).arg(kStartsWithin.count() / 1000);
            return false;
        }
        if (stopWhen()) {
            error_ = QStringLiteral("the run was stopped");
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Output may come in pieces, so it is gathered and matched as a whole. Both patterns ask for text
// after the port or device, so a port cut short, 401 of 40123, is not taken. Past the size limit
// nothing more is read, and start() then runs into its deadline.
void ModbusGateway::outputRead(const QByteArray& output) {
    if (serving_ || firstLines_.size() > kMaxFirstLinesBytes) return;
    firstLines_ += output;
    const QString text = QString::fromUtf8(firstLines_);
    if (const QRegularExpressionMatch m = kListeningLine.match(text); m.hasMatch()) {
        port_ = m.captured(1).toUShort();
        serving_ = true;
    } else if (kServingLine.match(text).hasMatch()) {
        serving_ = true;
    }
}

QString ModbusGateway::exitDescription() const {
    // socat is asked first: without its line the gateway may end too, and socat's end is then the
    // cause to name.
    if (ptyPair_ && ptyPair_->hasExited()) return QStringLiteral("its pty pair, socat, ") + ptyPair_->exitDescription();
    return process_.exitDescription();
}

// The run asks for these before stop(), while the processes are still there to be measured.
std::vector<pid_t> ModbusGateway::processIds() const {
    std::vector<pid_t> pids{process_.processId()};
    if (ptyPair_) pids.push_back(ptyPair_->processId());
    return pids;
}

void ModbusGateway::stop() {
    // Makes isRunning() false from here on, though serving_ and port_ keep their values.
    stopped_ = true;
    process_.stop();
    if (ptyPair_) ptyPair_->stop();  // after the gateway, which sends its last 0 to out.txt, not the line
}

}  // namespace tb::run
