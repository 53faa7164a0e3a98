#pragma once
// inp.txt's text: five lines, the port value and CDAS1 to CDAS4, each ended by CR LF.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tb {

inline constexpr int kPortMax = 7;    // three bits: horizontal home, vertical home, wind
inline constexpr int kCdasMax = 255;  // a light sensor's reading

struct InputValues {
    int port = 0;               // bit 0 horizontal home, bit 1 vertical home, bit 2 wind
    std::array<int, 4> cdas{};  // CDAS1..CDAS4: left, right, bottom, top

    bool operator==(const InputValues&) const = default;
};

// The port value of the horizontal and vertical home switches and the wind input.
constexpr int portValue(int homeO, int homeV, int wind) { return homeO + 2 * homeV + 4 * wind; }

// "INP PORT= P" and "CDAS1=N" .. "CDAS4=N", each line ended by CR LF.
std::string inputFileText(int port, const std::array<int, 4>& cdas);
inline std::string inputFileText(const InputValues& v) { return inputFileText(v.port, v.cdas); }

// The reading of that text: the five lines, each ended by CR LF (a bare LF is taken too), and
// nothing after them. Anything else, a value out of range included, is no reading.
std::optional<InputValues> parseInputText(std::string_view text);

}  // namespace tb
