#pragma once
// What the gateway answers itself before Qt's server carries a request out, on TCP and on a
// serial line alike:
// - Qt answers an unknown function code with function byte 0x80; here it gets IllegalFunction
//   under its own code with the high bit set (0x41 is answered 0xC1 01).
// - A command above the four OUT bits is IllegalDataValue, and leaves the command as it was.

#include <QByteArray>
#include <QModbusPdu>
#include <QModbusServer>
#include <optional>

namespace tb::modbus {

enum class Line {
    Tcp,
    // A serial line, where the serial-line-only functions (diagnostics, the event counter and
    // log, the exception status, the server id) are served too.
    Serial,
};

// The exception that answers a request of `function` with `data` (the PDU after its function
// code) instead of carrying it out, when the gateway refuses it; none when Qt may carry it out.
std::optional<QModbusExceptionResponse> refusal(const QModbusServer& tables, quint8 function, const QByteArray& data,
                                                Line line);

// Sets what a SCADA tool's "read device identification" (function 0x2B) shows: the vendor,
// the product and its version.
void describeDevice(QModbusServer& server);

}  // namespace tb::modbus
