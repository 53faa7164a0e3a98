#pragma once
// The simulator's state record: the variables that live on the window for its whole life.
// Each keeps its own kind, because the kind decides the arithmetic: a "number" (an integer or
// a real) or a real is a double, which holds every value they take; an int16 or int32 is that
// integer, and a real stored into it is rounded, ties to even (app/rounding.h).

#include <cstdint>

namespace tb {

struct State {
    double HeadX = 0;      // centre of the sensor head
    double HeadY = 0;
    double CloudX = 0;     // top-left corner of the cloud's handle
    std::int16_t CloudY = 0;
    double PosO = 0;       // horizontal axis, steps from home (0) to kPosOMax, world/limits.h (whole values)
    std::int32_t PosV = 0; // vertical axis, steps from home (0) to kPosVMax
    double ArmH = 0;       // height of the head centre above BaseY
    double ArmLow = 0;     // min(ArmH, 350): top of the lower arm piece
    bool Running = false;  // the main loop goes on while true; closing the window clears it
    double SunX = 0;       // centre of the sun
    std::int16_t SunY = 0;
    double SunAng = 0;     // radians, only ever decreased by the sun's timer
    std::int16_t Light = 0;  // daylight, 5..255, set by the sun's tick; scales every sensor
    double BaseX = 0;      // the tracker's reference line
    double BaseY = 0;
    std::int16_t AnemPhase = 0;  // where the anemometer's cups are, 0..30; turned by its timer
    bool ClickBusy = false;  // set while the output interlock runs, so it does not re-enter itself
    bool Waiting = false;    // true while the loop waits; the pacing tick or closing clears it
};

}  // namespace tb
