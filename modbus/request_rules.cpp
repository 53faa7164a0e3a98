/*
 * Decides, before Qt's server carries a request out, whether an exception must answer it, and
 * fills in the identity that server reports. refusal() checks the function code against the lists
 * for the line, then works out what the request would leave in the command register. It only reads
 * the tables, so a refused request leaves them unchanged.
 */
#include "modbus/request_rules.h"

#include <QModbusDeviceIdentification>
#include <algorithm>
#include <array>

#include "modbus/command_word.h"
#include "modbus/register_map.h"

namespace tb::modbus {
namespace {

// The public function codes Qt's server carries out on any line.
constexpr std::array<std::uint8_t, 11> kServedFunctions = {
    QModbusPdu::ReadCoils,          QModbusPdu::ReadDiscreteInputs,     QModbusPdu::ReadHoldingRegisters,
    QModbusPdu::ReadInputRegisters, QModbusPdu::WriteSingleCoil,        QModbusPdu::WriteSingleRegister,
    QModbusPdu::WriteMultipleCoils, QModbusPdu::WriteMultipleRegisters, QModbusPdu::MaskWriteRegister,
    QModbusPdu::ReadWriteMultipleRegisters, QModbusPdu::EncapsulatedInterfaceTransport,
};
// Those a serial line adds.
constexpr std::array<std::uint8_t, 5> kSerialLineFunctions = {
    QModbusPdu::ReadExceptionStatus, QModbusPdu::Diagnostics, QModbusPdu::GetCommEventCounter,
    QModbusPdu::GetCommEventLog,     QModbusPdu::ReportServerId,
};

template <std::size_t N>
bool among(const std::array<std::uint8_t, N>& functions, quint8 function) {
    return std::find(functions.begin(), functions.end(), function) != functions.end();
}

}  // namespace

std::optional<QModbusExceptionResponse> refusal(const QModbusServer& tables, quint8 function, const QByteArray& data,
                                                Line line) {
    const auto code = static_cast<QModbusPdu::FunctionCode>(function);
    // The second list counts on a serial line only: Diagnostics passes there and gets
    // IllegalFunction on TCP.
    if (!among(kServedFunctions, function) && !(line == Line::Serial && among(kSerialLineFunctions, function)))
        return QModbusExceptionResponse(code, QModbusExceptionResponse::IllegalFunction);
    quint16 command = 0;
    tables.data(QModbusDataUnit::HoldingRegisters, kCommandRegister, &command);
    // The present value is needed because a write can change some bits and keep the rest: with 5
    // in the register, setting coil 1 gives 7. With no value returned, there is nothing to check
    // against the limit.
    const auto written = registerValueAfterWrite(function, data, kCommandRegister, command);
    if (written && *written > kCommandMax)
        return QModbusExceptionResponse(code, QModbusExceptionResponse::IllegalDataValue);
    return std::nullopt;
}

void describeDevice(QModbusServer& server) {
    QModbusDeviceIdentification identity;
    identity.insert(QModbusDeviceIdentification::VendorNameObjectId, "Tracker Bench");
    identity.insert(QModbusDeviceIdentification::ProductCodeObjectId, "tracker-bench-modbus");
    identity.insert(QModbusDeviceIdentification::MajorMinorRevisionObjectId, TB_VERSION);
    // The basic level covers the three objects set above.
    identity.setConformityLevel(QModbusDeviceIdentification::BasicConformityLevel);
    server.setValue(QModbusServer::DeviceIdentification, QVariant::fromValue(identity));
}

}  // namespace tb::modbus
