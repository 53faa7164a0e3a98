#pragma once
// The names of the two files the bench shares with its controller, both in one directory.

#include <string_view>

namespace tb {

// Written by the bench every cycle, read by the controller.
inline constexpr std::string_view kInputFileName = "inp.txt";
// Written by the controller, read and then deleted by the bench.
inline constexpr std::string_view kOutputFileName = "out.txt";

}  // namespace tb
