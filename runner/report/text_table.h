#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tb::run {

// The rows of a table for a terminal, each cell padded to its column's widest (counted in
// characters, since names may be in any script), two blanks between columns, none at a line's
// end. Each line begins with `indent`.
std::vector<std::string> textTableLines(const std::vector<std::vector<std::string>>& rows, std::string_view indent = {});

}  // namespace tb::run
