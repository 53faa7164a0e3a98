#include <cmath>

#include "core/rounding.h"
#include "world/world.h"

namespace tb {
namespace {

constexpr double kHeadHalf = 29;      // the head is 58 x 58
constexpr double kShadeRadius = 60;   // the sun is behind the cloud closer than this
constexpr double kRaise = 1.2;        // a sensor facing the sun reads 20 % more

}  // namespace

bool inSensorSector(int n, double d) {
    switch (n) {
        case 1: return d > 35 && d < 145;
        case 2: return (d > 125 && d < 200) || (d > -200 && d < -125);
        case 3: return d > -145 && d < -35;
        case 4: return d > -55 && d < 55;
    }
    return false;
}

double shadeDistance(const State& s) {
    // The vertical difference is integer arithmetic; int holds every 16-bit result exactly.
    const double shadeDx = s.SunX - s.CloudX + 4;
    const int shadeDy = s.SunY - s.CloudY + 4;
    return std::sqrt(shadeDx * shadeDx + static_cast<double>(shadeDy) * shadeDy);
}

bool sunBehindCloud(const State& s) { return shadeDistance(s) < kShadeRadius; }

Point sensorAimPoint(const State& s) { return {s.SunX - 2, s.SunY - 4.0}; }

Point headCentre(const ElementModel& m) {
    const Element& head = m[Testa(0)];
    return {head.left + kHeadHalf, head.top + kHeadHalf};
}

double trackingError(const State& s, const ElementModel& m) {
    const Point head = headCentre(m);
    const Point aim = sensorAimPoint(s);
    return std::hypot(aim.x - head.x, aim.y - head.y);
}

void PlaceHead(const State& s, ElementModel& m, double x, std::int16_t y) {
    m.setLeft(Testa(0), static_cast<float>(x - kHeadHalf));  // the head's left is kept in single precision
    m.setTop(Testa(0), y - kHeadHalf);
    for (std::int16_t n = 1; n <= 4; ++n) ReadSensor(s, m, n);
}

void ReadSensor(const State& s, ElementModel& m, std::int16_t n) {
    const float base = static_cast<float>(s.Light) / 255.0f * 100.0f;
    double v = static_cast<double>(base) + 10;

    const double dist = shadeDistance(s);
    if (dist < kShadeRadius) {
        v = v - (120 - 2 * dist);
        if (v < 0) v = 0;
    } else {
        const auto [hx, hy] = headCentre(m);
        const Point aim = sensorAimPoint(s);
        const double dx = aim.x - hx;
        const double dy = roundHalfEven(aim.y - hy);

        // Straight above or below (dx = 0) has no arctangent: the direction stays 0.
        const double a = dx != 0 ? std::atan(-dy / dx) : 0.0;
        double d = a * 180 / kPi;
        if (dx < 0) d = hy > s.SunY ? d + 180 : d - 180;

        if (inSensorSector(n, d)) v = v * kRaise;
    }

    const std::int16_t k = toInt16(v);
    const auto grey = static_cast<std::uint8_t>(k);
    m.setBack(FT(n), {grey, grey, grey});
    m.setValue(CAD(n - 1), k);
}

}  // namespace tb
