#pragma once
// The command word: the four OUT bits as the bench reads them from out.txt (bit 0 horizontal
// toward home, 1 away, 2 vertical toward home, 3 away), and what a Modbus write does to it.

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <optional>

namespace tb::modbus {

inline constexpr int kCommandMax = 0x0F;  // the four OUT bits; anything above is not a command
inline constexpr int kAllMotorsOff = 0;

// The first line of an out.txt that carries `command`.
QByteArray commandFileText(int command);

int commandFromCoils(const std::array<bool, 4>& coils);
std::array<bool, 4> coilsFromCommand(int command);

// Whether a request with this function code writes the coils or the holding registers: a
// command, changed or not.
bool isCommandWrite(int function);

// The value that a request (function code and data after it) would leave in holding register
// `address`, whose value is `current` now; none when the request does not write that register
// or is not well formed (the server then answers it as it would any other).
std::optional<int> registerValueAfterWrite(std::uint8_t function, QByteArrayView data, int address, int current);

}  // namespace tb::modbus
