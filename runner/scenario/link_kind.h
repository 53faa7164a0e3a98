#pragma once
// How a scenario's controller reaches the bench: through the two exchange files itself, over
// Modbus TCP, through tracker-bench-modbus, which the run starts on the exchange directory and a
// free loopback port that the controller's command line names as "{port}", or over Modbus RTU,
// the gateway a slave on one end of a pseudo-terminal pair whose other end the command line
// names as "{tty}".

#include <optional>
#include <string_view>

namespace tb::run {

enum class LinkKind { Files, Modbus, ModbusRtu };

std::string_view linkName(LinkKind);  // "files", "modbus", "modbus-rtu"
std::optional<LinkKind> linkByName(std::string_view);

}  // namespace tb::run
