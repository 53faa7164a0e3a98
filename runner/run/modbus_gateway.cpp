#include "runner/run/modbus_gateway.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace tb::run {

namespace {

constexpr char kProgramName[] = "tracker-bench-modbus";
// The line in which it says where it listens, once it does: "... listening on 127.0.0.1:40123, ...".
const QRegularExpression kListeningLine(QStringLiteral("listening on [^\\n]*:(\\d+), exchange directory"));
// What it may print before that line: a few diagnostics at most.
constexpr qsizetype kMaxFirstLinesBytes = 64 * 1024;

}  // namespace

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

bool ModbusGateway::start(const QString& program, const QString& exchangeDir, bool lockstep, ControllerLog& log,
                          const std::function<bool()>& stopWhen) {
    QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                          QStringLiteral("0")};
    if (lockstep) arguments << QStringLiteral("--lockstep") << QStringLiteral("--watchdog") << QStringLiteral("0");
    arguments << QStringLiteral("--") << exchangeDir;
    process_.observeOutput([this](const QByteArray& output) { outputRead(output); });
    if (!process_.start(program, arguments, exchangeDir, log)) {
        error_ = process_.error();
        return false;
    }
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] { late = true; });
    deadline.start(kStartsWithin);
    // Its output and its end both arrive as events.
    while (port_ == 0) {
        if (process_.hasExited()) {
            error_ = QStringLiteral("it ended (%1)").arg(process_.exitDescription());
            return false;
        }
        if (late) {
            error_ = QStringLiteral("it did not say its port within %1 s").arg(kStartsWithin.count() / 1000);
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

void ModbusGateway::outputRead(const QByteArray& output) {
    if (port_ != 0 || firstLines_.size() > kMaxFirstLinesBytes) return;
    firstLines_ += output;
    const QRegularExpressionMatch m = kListeningLine.match(QString::fromUtf8(firstLines_));
    if (m.hasMatch()) port_ = m.captured(1).toUShort();
}

void ModbusGateway::stop() {
    stopped_ = true;
    process_.stop();
}

}  // namespace tb::run
