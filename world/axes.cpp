#include <cmath>

#include "app/rounding.h"
#include "world/world.h"

namespace tb {
namespace {

constexpr double kPosOMax = 2200;
constexpr std::int32_t kPosVMax = 1400;
constexpr double kBaseXStep = 0.3;
constexpr double kArmHStep = 0.2;
constexpr double kArmLowLimit = 350;

void placeDotV(const State& s, ElementModel& m) {
    const double thetaV = s.PosV * kPi / 5;
    m.setLeft(Id::AlmV, 40 + 10 * std::cos(thetaV));
    m.setTop(Id::AlmV, 108 + 10 * std::sin(thetaV));
}

// The same at the end of both axis procedures.
void layOutArm(State& s, ElementModel& m) {
    m.setHeight(Braccio(0), s.ArmLow - 180);
    m.setLeft(Braccio(0), s.BaseX - 8);
    m.setTop(Braccio(0), s.BaseY - s.ArmLow);
    m.setHeight(Braccio(1), s.ArmH - s.ArmLow);
    m.setLeft(Braccio(1), s.BaseX - 5);
    m.setTop(Braccio(1), s.BaseY - s.ArmH);
    s.HeadX = s.BaseX + 5;
    s.HeadY = s.BaseY - s.ArmH;
}

}  // namespace

void MoveO(State& s, ElementModel& m, std::int16_t direction) {
    // BaseX is a running sum: never recomputed from PosO.
    if (direction != 0 && s.PosO < kPosOMax) {
        s.PosO = s.PosO + 1;
        s.BaseX = s.BaseX + kBaseXStep;
        m.setBack(FcO(0), colours::green);
        m.setValue(Ck(0), 0);
    } else if (direction == 0 && s.PosO > 0) {
        s.PosO = s.PosO - 1;
        s.BaseX = s.BaseX - kBaseXStep;
        m.setBack(FcO(1), colours::green);
    }
    if (s.PosO == 0) {
        m.setBack(FcO(0), colours::red);
        m.setValue(Ck(0), 1);
    }
    if (s.PosO == kPosOMax) m.setBack(FcO(1), colours::red);

    const double thetaO = s.PosO * kPi / 5;
    m.setLeft(Id::AlmO, 40 + 12 * std::cos(thetaO));
    m.setTop(Id::AlmO, 173 + 12 * std::sin(thetaO));
    placeDotV(s, m);

    m.setLeft(Testa(1), s.BaseX - 40);
    m.setTop(Testa(1), s.BaseY - 180);
    layOutArm(s, m);
}

void MoveV(State& s, ElementModel& m, std::int16_t direction) {
    if (direction != 0 && s.PosV < kPosVMax) {
        s.PosV = s.PosV + 1;
        s.ArmH = s.ArmH + kArmHStep;
        m.setBack(FcV(0), colours::green);
        m.setValue(Ck(1), 0);
    } else if (direction == 0 && s.PosV > 0) {
        s.PosV = s.PosV - 1;
        s.ArmH = s.ArmH - kArmHStep;
        m.setBack(FcV(1), colours::green);
    }
    if (s.PosV == 0) {
        m.setBack(FcV(0), colours::red);
        m.setValue(Ck(1), 1);
    }
    if (s.PosV == kPosVMax) m.setBack(FcV(1), colours::red);

    s.ArmLow = s.ArmH > kArmLowLimit ? kArmLowLimit : s.ArmH;
    placeDotV(s, m);
    layOutArm(s, m);
}

}  // namespace tb
