#pragma once
// Where the head can go: its centre's travel over both axes' whole range, a rectangle in window
// pixels, and whether the point the sensors aim at lies within a tracker's reach.

#include "core/state.h"

namespace tb::run {

struct HeadReach {
    double left = 0, right = 0, top = 0, bottom = 0;
};

// The rectangle, found from where the head stands now and how far its axes stand from home.
HeadReach headReach(const State&);

// The point the sensors aim at is within `tolerance` px of a place the head can reach: a
// controller could bring the error under that tolerance.
bool sunWithinReach(const State&, double tolerance);

}  // namespace tb::run
