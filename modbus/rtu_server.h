#pragma once
// The Modbus RTU server: the gateway's tables as a slave on a serial line, with Qt's
// QModbusRtuSerialServer framing the line (3.5 character times of silence between frames, the
// CRC checked, a frame with a wrong one ignored as a slave must). It answers its one unit id;
// a broadcast (unit 0) is carried out and not answered. The line has one master.

#include <QModbusRtuSerialServer>
#include <QSerialPort>

#include "modbus/request_observer.h"

namespace tb::modbus {

struct SerialLine {
    QString device;  // /dev/ttyUSB0, a pty's /dev/pts/N, or any other serial port
    int baud = 19200;
    QSerialPort::Parity parity = QSerialPort::EvenParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    int unit = 1;
};

// The master of the serial line, as the gateway tells its masters apart.
inline constexpr MasterId kSerialMaster = 0;

class RtuServer : public QModbusRtuSerialServer {
    Q_OBJECT
public:
    explicit RtuServer(const SerialLine& line, QObject* parent = nullptr);

    void setObserver(RequestObserver* observer) { observer_ = observer; }
    // Opens the serial port. Empty on success, otherwise the system's reason.
    QString openLine(const SerialLine& line);

protected:
    QModbusResponse processRequest(const QModbusPdu& request) override;

private:
    RequestObserver* observer_ = nullptr;
};

}  // namespace tb::modbus
