#pragma once
// TERM, INT and HUP as calls on the event loop, read from a signalfd. The signals are blocked
// for the whole process, so this must be made before any thread starts.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tb::modbus {

class StopSignals : public QObject {
public:
    explicit StopSignals(std::function<void(int)> onSignal);
    ~StopSignals() override;
    bool isValid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(int)> onSignal_;
};

}  // namespace tb::modbus
