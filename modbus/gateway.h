#pragma once
// The gateway between a Modbus client and the bench: it publishes each new inp.txt in the
// server's tables and sends the command the client writes as out.txt.
// - A change of the command is sent at once, or once the least time between two writes of
//   out.txt has passed (the latest command then); the current command is sent again every
//   second, so that a bench started afresh under a running gateway gets it too.
// - For a bench in lockstep, which begins each cycle once the inp.txt of the last has been
//   answered with an out.txt, the gateway answers instead: see Sending::Lockstep.
// - A watchdog: when no valid request has come for the watchdog time, the command becomes 0
//   (all motors off) and discrete input 4 says so, up to and including the answer to the next
//   valid request: the master that speaks again learns that its outputs were dropped.
// - A write of out.txt that fails (a full disk, a directory gone) leaves the tables showing
//   what the bench was last sent, has the request that caused it answered with exception 04
//   (server device failure), and discrete input 5 says so until a write is delivered.
// - inp.txt not replaced for the stale time (or not there at all) leaves the last values in
//   the tables, and discrete input 3 says so until a new one comes.

#include <QModbusServer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <set>

#include "modbus/bench_inputs.h"
#include "modbus/exchange_files.h"
#include "modbus/request_observer.h"

namespace tb::modbus {

class InputsWatcher;

struct GatewayTimes {
    std::chrono::milliseconds watchdog{1000};  // 0: no watchdog
    std::chrono::milliseconds stale{1000};
    std::chrono::milliseconds resend{1000};
    std::chrono::milliseconds minWriteInterval{1};  // between two writes of out.txt; 0: none
};

// When out.txt is written besides each change of the command.
enum class Sending {
    // Again every second, and 0 at the start.
    Steady,
    // Once for each inp.txt a master has read: the first command a master writes after it read
    // the input registers holding that file, changed or not, is sent as the answer; a read by
    // one master arms no other's write. Nothing else (no resend, no 0 at the start), since any
    // other out.txt would count as an answer to an inp.txt the master has not read yet.
    Lockstep,
};

class Gateway : public QObject, public RequestObserver {
    Q_OBJECT
public:
    Gateway(QModbusServer& server, QString directory, GatewayTimes times, Sending sending = Sending::Steady,
            QObject* parent = nullptr);
    ~Gateway() override;

    // Sets up the tables, reads the inp.txt already there, watches for new ones and sends the
    // first command (0). Empty on success, otherwise what went wrong.
    QString start();
    // Sends 0 (all motors off) one last time and stops sending.
    void stop();

    void requestArriving() override;
    std::optional<QModbusPdu::ExceptionCode> requestCarriedOut(int function, bool served, MasterId master) override;

private:
    void inputsReplaced();
    void publishInputs(const BenchInputs& inputs);
    void tablesWritten(int table, int address, int size);
    void setCommand(int command);
    void showCommand(int command);
    void sendCommand();
    void writeCommand();
    void setStatus(int discreteInput, bool on);

    QModbusServer& server_;
    QString directory_;
    GatewayTimes times_;
    Sending sending_;
    InputsWatcher* watcher_ = nullptr;
    QTimer resendTimer_;
    QTimer watchdogTimer_;
    QTimer staleTimer_;
    QTimer writeTimer_;  // a command that waits for the least time between two writes
    std::chrono::steady_clock::time_point lastWrite_;
    int command_ = 0;
    int delivered_ = 0;              // what the bench was last sent
    bool deliveryFailed_ = false;    // the last write of out.txt failed
    bool inRequest_ = false;         // a request is being carried out
    bool requestUndelivered_ = false;  // what it wrote did not reach out.txt, or waits behind a failure
    bool showingCommand_ = false;    // the tables are being set to the command, not by a master
    std::uint32_t inputsSeen_ = 0;
    FileVersion lastInputs_;
    // In lockstep: whether inputs have been published; the masters that have read the inputs
    // published last; and those of them whose next command written answers those inputs, until
    // anything is sent.
    bool inputsPublished_ = false;
    std::set<MasterId> readBy_;
    std::set<MasterId> armed_;
    QString lastSendFailure_;  // said once, not every second
    bool stopped_ = false;
};

}  // namespace tb::modbus
