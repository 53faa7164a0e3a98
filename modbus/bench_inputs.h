#pragma once
// What the bench writes to inp.txt each cycle, as the gateway publishes it: the exchange's own
// reading of that file's text.

#include <optional>
#include <string_view>

#include "exchange/input_text.h"

namespace tb::modbus {

using BenchInputs = InputValues;

inline std::optional<BenchInputs> parseBenchInputs(std::string_view text) { return parseInputText(text); }

}  // namespace tb::modbus
