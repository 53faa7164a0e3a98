#pragma once
// The window's numbers that code outside the window needs too: the size of its client area
// and the range of its speed control. Header only, without any other part of the bench, so
// that the scenario files can be checked against them.

namespace tb {

// The client area, px; the window's frame and caption bar come on top.
inline constexpr int kWindowWidth = 937;
inline constexpr int kWindowHeight = 627;

// The speed control `Vel`: the cycle period, ms.
inline constexpr int kMinSpeed = 10;
inline constexpr int kMaxSpeed = 80;
// Its value at start-up.
inline constexpr int kStartSpeed = 60;

// The sun's timer `TimSun`, ms.
inline constexpr int kSunTickMs = 100;

}  // namespace tb
