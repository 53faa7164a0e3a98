#pragma once
// The world's numbers that code outside it needs too: how far each axis can travel, and how far
// the head moves with a step. Header only, without any other part of the bench.

#include <cstdint>

namespace tb {

// The far ends of the two axes, in steps from home (0). Each has the kind of its position in
// the state record: PosO is a number (a double), PosV an int32.
inline constexpr double kPosOMax = 2200;
inline constexpr std::int32_t kPosVMax = 1400;

// How far one step moves the head, px: to the right on the horizontal axis (the base's x), up on
// the vertical one (the arm's height).
inline constexpr double kBaseXStep = 0.3;
inline constexpr double kArmHStep = 0.2;

}  // namespace tb
