#pragma once
// What the bench writes to inp.txt each cycle, and the reading of that file's text.

#include <array>
#include <optional>
#include <string_view>

namespace tb::modbus {

struct BenchInputs {
    int port = 0;                 // bit 0 horizontal home, bit 1 vertical home, bit 2 wind
    std::array<int, 4> cdas{};    // CDAS1..CDAS4: left, right, bottom, top, 0..255

    bool operator==(const BenchInputs&) const = default;
};

// The five lines "INP PORT= P", "CDAS1=N" .. "CDAS4=N", each ended by CR LF (a bare LF is taken
// too), and nothing after them. Anything else, a value out of range included, is no reading.
std::optional<BenchInputs> parseBenchInputs(std::string_view text);

}  // namespace tb::modbus
