#pragma once
// The window's layout: every element with its place, size, look and start state, the start
// state of the timers, and the order in which the elements of each container cover each other.

#include <array>
#include <span>

#include "ui/element.h"
#include "ui/window_limits.h"

namespace tb {

constexpr Rgb kStartBackColor{192, 255, 255};

const std::array<Element, kElementCount>& layoutTable();
const std::array<Timer, kTimerCount>& startTimers();

// Windowed children of a container, front to back. They always lie in front of the painted ones.
std::span<const Id> windowedFrontToBack(Container);
// Painted elements of a container, front to back; the container's background lies behind them.
std::span<const Id> paintedFrontToBack(Container);

}  // namespace tb
