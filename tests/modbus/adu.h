#pragma once
// A Modbus TCP frame built by hand, for tests that speak to the gateway's framing directly:
// the header's transaction id, protocol id and length, the unit id, then the PDU. A protocol id
// or a length other than the true one makes a frame that lies.

#include <QByteArray>
#include <QtGlobal>

namespace tb::test {

inline QByteArray adu(quint16 transaction, quint8 unit, const QByteArray& pdu, quint16 protocol = 0, int length = -1) {
    QByteArray bytes;
    const quint16 counted = length < 0 ? static_cast<quint16>(pdu.size() + 1) : static_cast<quint16>(length);
    for (const quint16 word : {transaction, protocol, counted}) {
        bytes.append(static_cast<char>(word >> 8));
        bytes.append(static_cast<char>(word & 0xFF));
    }
    bytes.append(static_cast<char>(unit));
    return bytes + pdu;
}

}  // namespace tb::test
