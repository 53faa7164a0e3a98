#include "runner/run/head_reach.h"

#include <algorithm>
#include <cmath>

#include "world/limits.h"
#include "world/world.h"

namespace tb::run {

HeadReach headReach(const State& s) {
    // Steps to the right on the horizontal axis, upward on the vertical one.
    const double homeX = s.HeadX - s.PosO * kBaseXStep;
    const double homeY = s.HeadY + s.PosV * kArmHStep;
    return {homeX, homeX + kPosOMax * kBaseXStep, homeY - kPosVMax * kArmHStep, homeY};
}

bool sunWithinReach(const State& s, double tolerance) {
    const HeadReach r = headReach(s);
    const Point aim = sensorAimPoint(s);
    const double dx = aim.x - std::clamp(aim.x, r.left, r.right);
    const double dy = aim.y - std::clamp(aim.y, r.top, r.bottom);
    return std::hypot(dx, dy) < tolerance;
}

}  // namespace tb::run
