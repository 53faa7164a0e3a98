/*
 * Received bytes gather in pending_, and next() cuts one request at a time off their front. One
 * append may complete several requests, so a caller repeats next() until it returns something
 * other than Request.
 */
#include "modbus/mbap_reader.h"

namespace tb::modbus {
namespace {

constexpr std::uint16_t kModbusProtocolId = 0;

std::uint16_t wordAt(const QByteArray& bytes, qsizetype at) {
    // Going through uint8_t keeps a signed char from spreading its sign: 0x01 0x02 gives 258.
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[at]) << 8) | static_cast<std::uint8_t>(bytes[at + 1]));
}

}  // namespace

MbapReader::Result MbapReader::next(MbapRequest& request) {
    if (malformed_) return Result::Malformed;
    if (pending_.size() < kMbapHeaderSize) return Result::NeedMore;
    const std::uint16_t protocol = wordAt(pending_, 2);
    // The length counts the unit id and the PDU, which holds at least its function code.
    const qsizetype length = wordAt(pending_, 4);
    if (protocol != kModbusProtocolId || length < 2 || length > 1 + kMaxPduSize) {
        malformed_ = true;
        pending_.clear();
        return Result::Malformed;
    }
    // The unit id is counted in both the header and the length, hence the -1: length 6 makes a
    // 12-byte frame with 4 data bytes.
    const qsizetype whole = kMbapHeaderSize - 1 + length;
    if (pending_.size() < whole) return Result::NeedMore;
    request.transaction = wordAt(pending_, 0);
    request.unit = static_cast<std::uint8_t>(pending_[6]);
    request.function = static_cast<std::uint8_t>(pending_[7]);
    request.data = pending_.mid(kMbapHeaderSize + 1, whole - kMbapHeaderSize - 1);
    pending_.remove(0, whole);
    return Result::Request;
}

}  // namespace tb::modbus
