// Outside Modbus masters (mbpoll, pymodbus) run as programs by the gateway's tests.
#pragma once

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tb::test {

// What a client printed and how it ended.
struct ClientRun {
    int status = -1;
    QString output;
};

inline ClientRun runClient(const QString& program, const QStringList& arguments, int waitMs) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(waitMs)) process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput() + process.readAllStandardError()};
}

// mbpoll's "[N]:  value" lines, in order.
inline QList<int> mbpollValues(const QString& output) {
    QList<int> values;
    const QRegularExpression line(R"(^\[\d+\]:\s+(-?\d+)\s*$)", QRegularExpression::MultilineOption);
    for (const auto& match : line.globalMatch(output)) values.append(match.captured(1).toInt());
    return values;
}

// A Python that runs `importLine`: the one on PATH, or Debian's own beside another on PATH.
inline QString pythonThatRuns(const QString& importLine, int waitMs) {
    for (const QString& python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")})
        if (runClient(python, {"-c", importLine}, waitMs).status == 0) return python;
    return {};
}

}  // namespace tb::test
