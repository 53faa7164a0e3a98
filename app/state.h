#pragma once
// The simulator's state record: the variables that live on the window for its whole life.
// "Number" variables hold integers or reals; a double holds every value they take.

#include <cstdint>

namespace tb {

struct State {
    double HeadX = 0;      // centre of the sensor head
    double HeadY = 0;
    double CloudX = 0;     // top-left corner of the cloud's handle
    std::int16_t CloudY = 0;
    double PosO = 0;       // horizontal axis, steps from home (0) to kPosOMax (whole values only)
    std::int32_t PosV = 0; // vertical axis, steps from home (0) to kPosVMax
    double ArmH = 0;       // height of the head centre above BaseY
    double ArmLow = 0;     // min(ArmH, 350): top of the lower arm piece
    bool Running = false;
    double SunX = 0;       // centre of the sun
    std::int16_t SunY = 0;
    double SunAng = 0;     // radians, only ever decreased by the sun's timer
    std::int16_t Light = 0;
    double BaseX = 0;      // the tracker's reference line
    double BaseY = 0;
    std::int16_t AnemPhase = 0;
    bool ClickBusy = false;
    bool Waiting = false;
};

}  // namespace tb
