#pragma once
// Cuts the byte stream of one Modbus TCP connection into requests. Each request is a 7-byte
// header (transaction id, protocol id 0, length of what follows it, unit id) and a PDU of at
// most 253 bytes (function code and data). A header that breaks those rules cannot be framed
// past: the stream is then of no use any more.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace tb::modbus {

inline constexpr qsizetype kMbapHeaderSize = 7;
inline constexpr qsizetype kMaxPduSize = 253;

struct MbapRequest {
    std::uint16_t transaction = 0;
    std::uint8_t unit = 0;
    std::uint8_t function = 0;
    QByteArray data;  // the PDU after its function code
};

class MbapReader {
public:
    enum class Result { Request, NeedMore, Malformed };

    void append(QByteArrayView bytes) { pending_.append(bytes); }
    // The next whole request into `request`; NeedMore until it has arrived. Once Malformed,
    // always Malformed.
    Result next(MbapRequest& request);
    // Whether part of a request has come and the rest not yet.
    bool holdsPartOfARequest() const { return !malformed_ && !pending_.isEmpty(); }

private:
    QByteArray pending_;
    bool malformed_ = false;
};

}  // namespace tb::modbus
