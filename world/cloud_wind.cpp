/*
 * Places the cloud with its handle and captions, and animates the anemometer. A drop reaches
 * MoveCloud through Form_DragDrop. The timer only advances AnemPhase; DrawAnemometer turns that
 * phase and BaseX into element positions.
 */
#include <charconv>
#include <cmath>
#include <string>

#include "core/rounding.h"
#include "world/world.h"

namespace tb {
namespace {

// Shortest decimal text that reads back as the same value; a value that came from a
// single-precision drop position is written as that single, so 100.3 reads "100.3".
std::string decimalText(double x) {
    char buf[32];
    const auto f = static_cast<float>(x);
    const auto r = static_cast<double>(f) == x ? std::to_chars(buf, buf + sizeof buf, f)
                                               : std::to_chars(buf, buf + sizeof buf, x);
    // to_chars writes no terminating zero, so the end pointer gives the length.
    return std::string(buf, r.ptr);
}

}  // namespace

void MoveCloud(State& s, ElementModel& m, double x, std::int16_t y) {
    m.setLeft(Id::LabNuv, x);
    m.setTop(Id::LabNuv, y);
    m.setLeft(Nuv(0), x - 55);
    m.setLeft(Nuv(1), x - 65);
    m.setLeft(Nuv(2), x - 35);
    m.setTop(Nuv(0), y - 55);
    m.setTop(Nuv(1), y - 25);
    m.setTop(Nuv(2), y - 35);
    s.CloudX = x;
    s.CloudY = y;
    m.setCaption(Id::Label2, "x=" + decimalText(x));
    m.setCaption(Id::Label3, "y=" + std::to_string(y));
}

void Form_DragDrop(State& s, ElementModel& m, float X, float Y) { MoveCloud(s, m, X, toInt16(Y)); }

void TimAnem_Timer(State& s) {
    // The wrap tests for exactly 32, so the phase must stay even: from 0 it reaches 30, then
    // returns to 0 on the 16th tick.
    s.AnemPhase = static_cast<std::int16_t>(s.AnemPhase + 2);
    if (s.AnemPhase == 32) s.AnemPhase = 0;
}

void DrawAnemometer(const State& s, ElementModel& m) {
    const double c = s.BaseX + 72;
    const double p = s.AnemPhase;
    // At phase 0 the pair stands at c - 16 and c + 16, at 16 both are at c, at 30 they have almost
    // changed places.
    m.setLeft(Ane(0), c + p - 16);
    m.setLeft(Ane(1), c - p + 16);
    m.setX1(Id::Anel, c + p - 7);
    m.setX2(Id::Anel, c - p + 20);
    m.setX1(Id::Asta, s.BaseX + 80);
    m.setX2(Id::Asta, s.BaseX + 80);
    m.setLeft(Braccio(3), s.BaseX + 48);
}

}  // namespace tb
