/*
 * Puts the shared refusal rules and the observer around Qt's serial server. openLine() hands over
 * the line's settings and connects; each request then passes through processRequest(), whose
 * return value is the response Qt goes on with.
 */
#include "modbus/rtu_server.h"

#include <QSerialPort>

#include "modbus/request_rules.h"

namespace tb::modbus {

RtuServer::RtuServer(const SerialLine& line, QObject* parent) : QModbusRtuSerialServer(parent) {
    setServerAddress(line.unit);
    describeDevice(*this);
}

QString RtuServer::openLine(const SerialLine& line) {
    setConnectionParameter(QModbusDevice::SerialPortNameParameter, line.device);
    setConnectionParameter(QModbusDevice::SerialBaudRateParameter, line.baud);
    setConnectionParameter(QModbusDevice::SerialParityParameter, line.parity);
    setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
    setConnectionParameter(QModbusDevice::SerialStopBitsParameter, line.stopBits);
    // Both are checked, so that success is reported only once the line is really connected.
    if (!connectDevice() || state() != QModbusDevice::ConnectedState) return errorString();
    return {};
}

QModbusResponse RtuServer::processRequest(const QModbusPdu& request) {
    const auto function = static_cast<quint8>(request.functionCode());
    if (observer_) observer_->requestArriving();
    QModbusResponse response;
    if (auto refused = refusal(*this, function, request.data(), Line::Serial))
        response = *refused;
    else
        response = QModbusRtuSerialServer::processRequest(request);
    if (observer_) {
        // Refused requests are reported too, with served false. A failure replaces the response
        // even when Qt has already changed the tables.
        if (const auto failure = observer_->requestCarriedOut(function, !response.isException(), kSerialMaster))
            response = QModbusExceptionResponse(request.functionCode(), *failure);
    }
    return response;
}

}  // namespace tb::modbus
