#pragma once
// The Modbus gateway of a run whose controller speaks Modbus TCP: tracker-bench-modbus on the
// run's exchange directory, listening on a free port of the loopback address. It starts before
// the controller (which learns the port as "{port}"), outlives restarts of the controller and
// of the bench, and is stopped with the run. What it prints goes into the controller's log; its
// lines name it.
//
// In lockstep it answers each inp.txt the controller has read with the next command written, and
// sends nothing in between but changes: see the gateway's --lockstep. Its watchdog is off there,
// since the bench itself waits for the controller and counts the cycles it leaves unanswered.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

#include "runner/run/controller_process.h"

namespace tb::run {

// The gateway's program: beside the runner's own, as when both are installed in one directory,
// or in the build tree's modbus/ beside its runner/.
struct ModbusGatewayProgram {
    QString path;    // absolute; empty when none was found
    QString sought;  // where it was looked for, for a message
};
ModbusGatewayProgram findModbusGateway(const QString& runnerDir);

class ModbusGateway {
public:
    // How long it may take to listen: far more than it needs, for a loaded machine.
    static constexpr std::chrono::milliseconds kStartsWithin{10000};

    // Starts `program` on `exchangeDir` and waits, processing events, until it says which port
    // it listens on. False, with the reason in error(), when it could not be started, ended
    // first, did not say within kStartsWithin, or `stopWhen` held first.
    bool start(const QString& program, const QString& exchangeDir, bool lockstep, ControllerLog& log,
               const std::function<bool()>& stopWhen);

    bool isRunning() const { return port_ != 0 && !stopped_; }
    quint16 port() const { return port_; }
    QString error() const { return error_; }

    // Whether it has ended on its own, and how.
    bool hasExited() { return process_.hasExited(); }
    QString exitDescription() const { return process_.exitDescription(); }

    // TERM (it sends "all motors off" one last time), KILL after the grace the controller has.
    void stop();

private:
    void outputRead(const QByteArray& output);

    ControllerProcess process_;
    QByteArray firstLines_;  // what it printed until it named its port
    quint16 port_ = 0;
    bool stopped_ = false;
    QString error_;
};

}  // namespace tb::run
