#pragma once
// What the gateway follows of each request a server carries out, on TCP and on a serial line
// alike: the watchdog, the lockstep answers and the writes that could not be delivered.

#include <QModbusPdu>
#include <QtGlobal>
#include <optional>

namespace tb::modbus {

// A master: one TCP connection, or the one master of a serial line.
using MasterId = quint64;

class RequestObserver {
public:
    virtual ~RequestObserver() = default;
    // A request is about to be carried out.
    virtual void requestArriving() = 0;
    // It was: its function code, whether it was answered without an exception, and who sent it.
    // An exception code when the answer must be that instead (what it wrote did not reach the
    // bench).
    virtual std::optional<QModbusPdu::ExceptionCode> requestCarriedOut(int function, bool served, MasterId master) = 0;
};

}  // namespace tb::modbus
