#pragma once
// How a scenario's controller reaches the bench: through the two exchange files itself, or over
// Modbus TCP, through tracker-bench-modbus, which the run starts on the exchange directory and a
// free loopback port that the controller's command line names as "{port}".

#include <optional>
#include <string_view>

namespace tb::run {

enum class LinkKind { Files, Modbus };

std::string_view linkName(LinkKind);  // "files", "modbus"
std::optional<LinkKind> linkByName(std::string_view);

}  // namespace tb::run
