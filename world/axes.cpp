/*
 * Moves the tracker's two axes one step per call and redraws what depends on them. MoveO and MoveV
 * share stepAxis, which changes a position together with its running length, and both finish in
 * layOutArm, which derives the arm sections and the head point from BaseX, ArmH and ArmLow. The
 * head point is only stored in the state here; PlaceHead is what moves the head element.
 */
#include <cmath>

#include "core/rounding.h"
#include "world/world.h"

namespace tb {
namespace {

constexpr double kArmLowLimit = 350;

void placeDotV(const State& s, ElementModel& m) {
    const double thetaV = s.PosV * kPi / 5;
    m.setLeft(Id::AlmV, 40 + 10 * std::cos(thetaV));
    m.setTop(Id::AlmV, 108 + 10 * std::sin(thetaV));
}

// The same at the end of both axis procedures.
void layOutArm(State& s, ElementModel& m) {
    // With ArmH 400 and ArmLow 350 the lower section is 170 high and the upper 50; while the two
    // are equal the upper has height 0.
    m.setHeight(Braccio(0), s.ArmLow - 180);
    m.setLeft(Braccio(0), s.BaseX - 8);
    m.setTop(Braccio(0), s.BaseY - s.ArmLow);
    m.setHeight(Braccio(1), s.ArmH - s.ArmLow);
    m.setLeft(Braccio(1), s.BaseX - 5);
    m.setTop(Braccio(1), s.BaseY - s.ArmH);
    s.HeadX = s.BaseX + 5;
    s.HeadY = s.BaseY - s.ArmH;
}

struct AxisElements {
    Id homeLamp, farLamp, homeSwitch;
};

// One step of an axis with its end lamps and home switch. `length` (BaseX or ArmH) is a
// running sum: never recomputed from the position.
template <class Position>
void stepAxis(ElementModel& m, std::int16_t direction, Position& pos, Position max, double& length, double step,
              AxisElements e) {
    if (direction != 0 && pos < max) {
        pos = pos + 1;
        length = length + step;
        m.setBack(e.homeLamp, colours::green);
        m.setValue(e.homeSwitch, 0);
    } else if (direction == 0 && pos > 0) {
        pos = pos - 1;
        length = length - step;
        m.setBack(e.farLamp, colours::green);
    }
    // Tested even when no step was possible, so a call at either end still sets the lamp there.
    if (pos == 0) {
        m.setBack(e.homeLamp, colours::red);
        m.setValue(e.homeSwitch, 1);
    }
    if (pos == max) m.setBack(e.farLamp, colours::red);
}

}  // namespace

void MoveO(State& s, ElementModel& m, std::int16_t direction) {
    stepAxis(m, direction, s.PosO, kPosOMax, s.BaseX, kBaseXStep, {FcO(0), FcO(1), Ck(0)});

    const double thetaO = s.PosO * kPi / 5;
    m.setLeft(Id::AlmO, 40 + 12 * std::cos(thetaO));
    m.setTop(Id::AlmO, 173 + 12 * std::sin(thetaO));
    placeDotV(s, m);

    m.setLeft(Testa(1), s.BaseX - 40);
    m.setTop(Testa(1), s.BaseY - 180);
    layOutArm(s, m);
}

void MoveV(State& s, ElementModel& m, std::int16_t direction) {
    stepAxis(m, direction, s.PosV, kPosVMax, s.ArmH, kArmHStep, {FcV(0), FcV(1), Ck(1)});

    // Has to come before layOutArm, which takes both section heights from ArmLow.
    s.ArmLow = s.ArmH > kArmLowLimit ? kArmLowLimit : s.ArmH;
    placeDotV(s, m);
    layOutArm(s, m);
}

}  // namespace tb
