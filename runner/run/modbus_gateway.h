#pragma once
// The Modbus gateway of a run whose controller speaks Modbus: tracker-bench-modbus on the run's
// exchange directory, listening on a free port of the loopback address (Modbus TCP), or an RTU
// slave on one end of a pseudo-terminal pair that socat makes for the run (Modbus RTU), parity
// none, since a pty takes none. It starts before the controller (which learns the port as
// "{port}", its end of the line as "{tty}"), outlives restarts of the controller and of the
// bench, and is stopped with the run. What it prints goes into the controller's log; its lines
// name it.
//
// In lockstep it answers each inp.txt the controller has read with the next command written, and
// sends nothing in between but changes: see the gateway's --lockstep. Its watchdog is off there,
// since the bench itself waits for the controller and counts the cycles it leaves unanswered.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "runner/run/controller_process.h"
#include "runner/scenario/link_kind.h"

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

    // Starts `program` on `exchangeDir` for `link` (Modbus or ModbusRtu) and waits, processing
    // events, until it says where it serves. False, with the reason in error(), when it (or the
    // pty pair) could not be started, ended first, did not say within kStartsWithin, or
    // `stopWhen` held first.
    // Over Modbus RTU with `device` (a board's serial port), it waits for the device to be there
    // (as long as it takes, until `stopWhen`) and serves it, 19200 baud 8E1, instead of a pty pair.
    bool start(const QString& program, LinkKind link, const QString& exchangeDir, bool lockstep, ControllerLog& log,
               const std::function<bool()>& stopWhen, const QString& device = {});

    bool isRunning() const { return serving_ && !stopped_; }
    quint16 port() const { return port_; }
    // The controller's end of the serial line, over Modbus RTU.
    QString tty() const { return controllerTty_; }
    QString error() const { return error_; }

    // Whether it (or the pty pair under it) has ended on its own, and how.
    bool hasExited() { return process_.hasExited() || (ptyPair_ && ptyPair_->hasExited()); }
    QString exitDescription() const;

    // Its process, and socat's over Modbus RTU: the run's own, not the controller's.
    std::vector<pid_t> processIds() const;

    // TERM (it sends "all motors off" one last time), KILL after the grace the controller has.
    void stop();

private:
    bool startPtyPair(ControllerLog& log, const std::function<bool()>& stopWhen);
    bool awaitDevice(const QString& device, ControllerLog& log, const std::function<bool()>& stopWhen);
    // Processes events until `done` holds; false, with the reason in error_, when `process`
    // ended, kStartsWithin passed or `stopWhen` held first.
    bool waitUntil(const std::function<bool()>& done, ControllerProcess& process, const QString& what,
                   const std::function<bool()>& stopWhen);
    void outputRead(const QByteArray& output);

    ControllerProcess process_;
    std::unique_ptr<ControllerProcess> ptyPair_;  // socat, over Modbus RTU
    QByteArray firstLines_;  // what it printed until it named where it serves
    QByteArray ptyLines_;    // what socat printed until it named both ends
    QString gatewayTty_;
    QString controllerTty_;
    bool serving_ = false;
    quint16 port_ = 0;
    bool stopped_ = false;
    QString error_;
};

}  // namespace tb::run
