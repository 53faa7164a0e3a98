/*
 * Converts the 4-bit command to and from its coil form, and works out what a write request would
 * leave in a holding register before it is carried out. The functions are pure and keep no state
 * between calls. registerValueAfterWrite chooses the layout by function code, and blockValue
 * serves the two requests that carry a run of registers. Lengths are checked before wordAt reads,
 * since wordAt checks nothing itself.
 */
#include "exchange/out_field.h"
#include "modbus/command_word.h"

namespace tb::modbus {
namespace {

// Function codes that write coils.
constexpr std::uint8_t kWriteSingleCoil = 0x05;
constexpr std::uint8_t kWriteMultipleCoils = 0x0F;
// Function codes that write holding registers.
constexpr std::uint8_t kWriteSingleRegister = 0x06;
constexpr std::uint8_t kWriteMultipleRegisters = 0x10;
constexpr std::uint8_t kMaskWriteRegister = 0x16;
constexpr std::uint8_t kReadWriteMultipleRegisters = 0x17;

// High byte first, as Modbus sends words: 0x01 0xF4 gives 500. The casts keep a byte of 0x80 or
// more from being sign-extended where char is signed. The caller makes sure that `at + 1` lies
// inside the data.
int wordAt(QByteArrayView data, qsizetype at) {
    return (static_cast<std::uint8_t>(data[at]) << 8) | static_cast<std::uint8_t>(data[at + 1]);
}

// A block write: start address at `at`, then the count, the byte count and the values.
std::optional<int> blockValue(QByteArrayView data, qsizetype at, int address) {
    constexpr qsizetype kBlockHeader = 5;  // start, count, byte count
    if (data.size() < at + kBlockHeader) return std::nullopt;
    const int start = wordAt(data, at);
    const int count = wordAt(data, at + 2);
    const int bytes = static_cast<std::uint8_t>(data[at + 4]);
    // The byte count must agree with the register count before it is trusted as a length; bytes
    // beyond the block are tolerated.
    if (bytes != 2 * count || data.size() < at + kBlockHeader + bytes) return std::nullopt;
    if (address < start || address >= start + count) return std::nullopt;
    // With start 10 and address 12, the value lies 4 bytes past the header.
    return wordAt(data, at + kBlockHeader + 2 * (address - start));
}

}  // namespace

QByteArray commandFileText(int command) { return QByteArray::fromStdString(tb::commandFileText(command)); }

int commandFromCoils(const std::array<bool, 4>& coils) {
    int command = 0;
    // Coil k becomes bit k, so coils 0 and 2 on give 5.
    for (std::size_t bit = 0; bit < coils.size(); ++bit)
        if (coils[bit]) command |= 1 << bit;
    return command;
}

std::array<bool, 4> coilsFromCommand(int command) {
    std::array<bool, 4> coils{};
    // Bits above the fourth are dropped: 0x13 gives the same coils as 0x03.
    for (std::size_t bit = 0; bit < coils.size(); ++bit) coils[bit] = (command >> bit) & 1;
    return coils;
}

bool isCommandWrite(int function) {
    for (const std::uint8_t writer : {kWriteSingleCoil, kWriteMultipleCoils, kWriteSingleRegister,
                                      kWriteMultipleRegisters, kMaskWriteRegister, kReadWriteMultipleRegisters})
        if (function == writer) return true;
    return false;
}

std::optional<int> registerValueAfterWrite(std::uint8_t function, QByteArrayView data, int address, int current) {
    switch (function) {
    case kWriteSingleRegister:
        if (data.size() != 4 || wordAt(data, 0) != address) return std::nullopt;
        return wordAt(data, 2);
    case kWriteMultipleRegisters:
        return blockValue(data, 0, address);
    case kMaskWriteRegister: {
        if (data.size() != 6 || wordAt(data, 0) != address) return std::nullopt;
        const int andMask = wordAt(data, 2);
        const int orMask = wordAt(data, 4);
        // Bits set in the AND mask keep their current value, the others come from the OR mask:
        // current 0x0A, AND 0xFFFC and OR 0x0001 give 0x08 | 0x01 = 0x09.
        return (current & andMask) | (orMask & ~andMask & 0xFFFF);
    }
    case kReadWriteMultipleRegisters:
        return blockValue(data, 4, address);  // after the read's start and count
    default:
        return std::nullopt;
    }
}

}  // namespace tb::modbus
