#pragma once
// The gateway between a Modbus client and the bench: it publishes each new inp.txt in the
// server's tables and sends the command the client writes as out.txt.
// - A change of the command is sent at once; the current command is sent again every second,
//   so that a bench started afresh under a running gateway gets it too.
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

class Gateway : public QObject {
    Q_OBJECT
public:
    Gateway(GatewayServer& server, QString directory, GatewayTimes times, QObject* parent = nullptr);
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
    void setCommand(int command);
    void sendCommand();
    void setStatus(int discreteInput, bool on);

    GatewayServer& server_;
    QString directory_;
    GatewayTimes times_;
    InputsWatcher* watcher_ = nullptr;
    QTimer resendTimer_;
    QTimer watchdogTimer_;
    QTimer staleTimer_;
    int command_ = 0;
    std::uint32_t inputsSeen_ = 0;
    FileVersion lastInputs_;
    QString lastSendFailure_;  // said once, not every second
    bool stopped_ = false;
};

}  // namespace tb::modbus
