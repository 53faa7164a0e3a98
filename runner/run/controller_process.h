#pragma once
// The controller under test: any program, started in the directory it was named from, in a
// process group of its own, with its output read through a pipe into the run's controller log,
// and stopped with everything it started.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <sys/types.h>

#include "runner/run/controller_log.h"

namespace tb::run {

class ControllerProcess {
public:
    ControllerProcess() = default;
    ControllerProcess(const ControllerProcess&) = delete;
    ControllerProcess& operator=(const ControllerProcess&) = delete;
    // Stops the controller if it still runs: no exit path leaves it behind.
    ~ControllerProcess();

    // Starts `program` with `arguments` in `workingDir`, stdout and stderr going to `log` (which
    // outlives this) as the event loop reads them. False, with the reason in error(), when it
    // could not be started.
    bool start(const QString& program, const QStringList& arguments, const QString& workingDir, ControllerLog& log);
    // Also hands what it prints, as it is read, to `observer` (set before start).
    void observeOutput(std::function<void(const QByteArray&)> observer) { observer_ = std::move(observer); }

    // Whether it has ended on its own (looked at without waiting); its last output is then in
    // the log.
    bool hasExited();
    // How it ended: "exit status 3", "ended by signal SIGFPE (Floating point exception)", or what
    // stopped it from starting.
    QString exitDescription() const;
    // The same as a failure's kind: "exited (status 3)", "crashed (SIGFPE)".
    std::string endKind() const;
    QString error() const { return error_; }

    // Bytes it printed, stdout and stderr, however much of them the log keeps.
    qint64 printedBytes() const { return printed_; }
    // Its process, which leads its process group; 0 before it started.
    pid_t processId() const { return static_cast<pid_t>(group_); }

    // How long a controller has to end once asked to.
    static constexpr int kStopGraceMs = 2000;

    // TERM to the whole process group, then KILL to what is left after `graceMs`.
    void stop(int graceMs = kStopGraceMs);
    // KILL to the whole process group at once, as when the controller crashes or is killed.
    void kill();

private:
    void readOutput();

    QProcess process_;
    ControllerLog* log_ = nullptr;
    std::function<void(const QByteArray&)> observer_;
    qint64 group_ = 0;
    qint64 printed_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    QString error_;
};

}  // namespace tb::run
