#pragma once
// A place in a scenario file, as a person counts it: line and column from 1. Line 0 means "no
// place known" (for example an error about the file as a whole).

namespace tb::run {

struct SourcePos {
    int line = 0;
    int column = 0;

    constexpr bool known() const { return line > 0; }
    friend constexpr bool operator==(const SourcePos&, const SourcePos&) = default;
};

}  // namespace tb::run
