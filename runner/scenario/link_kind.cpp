/*
 * Turns each link kind into the word a scenario uses for it and back; linkByName() compares
 * against linkName(), so the two directions cannot disagree.
 */
#include "runner/scenario/link_kind.h"

namespace tb::run {

std::string_view linkName(LinkKind link) {
    switch (link) {
        case LinkKind::Files: return "files";
        case LinkKind::Modbus: return "modbus";
        case LinkKind::ModbusRtu: return "modbus-rtu";
    }
    return "?";
}

std::optional<LinkKind> linkByName(std::string_view name) {
    for (const LinkKind link : {LinkKind::Files, LinkKind::Modbus, LinkKind::ModbusRtu})
        if (linkName(link) == name) return link;
    return std::nullopt;
}

}  // namespace tb::run
