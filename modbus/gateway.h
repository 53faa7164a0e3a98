#pragma once
// The gateway between a Modbus client and the bench: it publishes each new inp.txt in the
// server's tables and sends the command the client writes as out.txt.
// - A change of the command is sent at once; the current command is sent again every second,
//   so that a bench started afresh under a running gateway gets it too.
// - For a bench in lockstep, which begins each cycle once the inp.txt of the last has been
//   answered with an out.txt, the gateway answers instead: see Sending::Lockstep.
// - A watchdog: when no valid request has come for the watchdog time, the command becomes 0
//   (all motors off) and discrete input 4 says so until the next valid request.
// - inp.txt not replaced for the stale time (or not there at all) leaves the last values in
//   the tables, and discrete input 3 says so until a new one comes.

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>

#include "modbus/bench_inputs.h"
#include "modbus/exchange_files.h"

namespace tb::modbus {

class GatewayServer;
class InputsWatcher;

struct GatewayTimes {
    std::chrono::milliseconds watchdog{1000};  // 0: no watchdog
    std::chrono::milliseconds stale{1000};
    std::chrono::milliseconds resend{1000};
};

// When out.txt is written besides each change of the command.
enum class Sending {
    // Again every second, and 0 at the start.
    Steady,
    // Once for each inp.txt a client has read: the first command written after it read the
    // input registers holding that file, changed or not, is sent as the answer. Nothing else
    // (no resend, no 0 at the start), since any other out.txt would count as an answer to an
    // inp.txt the client has not read yet.
    Lockstep,
};

class Gateway : public QObject {
    Q_OBJECT
public:
    Gateway(GatewayServer& server, QString directory, GatewayTimes times, Sending sending = Sending::Steady,
            QObject* parent = nullptr);
    ~Gateway() override;

    // Sets up the tables, reads the inp.txt already there, watches for new ones and sends the
    // first command (0). Empty on success, otherwise what went wrong.
    QString start();
    // Sends 0 (all motors off) one last time and stops sending.
    void stop();

private:
    void inputsReplaced();
    void publishInputs(const BenchInputs& inputs);
    void tablesWritten(int table, int address, int size);
    void requestServed(int function);
    void setCommand(int command);
    void sendCommand();
    void setStatus(int discreteInput, bool on);

    GatewayServer& server_;
    QString directory_;
    GatewayTimes times_;
    Sending sending_;
    InputsWatcher* watcher_ = nullptr;
    QTimer resendTimer_;
    QTimer watchdogTimer_;
    QTimer staleTimer_;
    int command_ = 0;
    std::uint32_t inputsSeen_ = 0;
    FileVersion lastInputs_;
    // In lockstep: the inputs published last have not been read yet; or they have, and the next
    // command written answers them.
    bool inputsUnread_ = false;
    bool answerDue_ = false;
    QString lastSendFailure_;  // said once, not every second
    bool stopped_ = false;
};

}  // namespace tb::modbus
