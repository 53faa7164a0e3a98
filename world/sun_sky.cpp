#include <cmath>

#include "core/rounding.h"
#include "world/world.h"

namespace tb {
namespace {

constexpr double kTickStep = 0.0003;     // radians per tick of the 100 ms sun timer
constexpr double kButtonStep = kPi / 30;  // the "+" and "-" jump

// One column of the time-of-day table, less its caption.
struct Column {
    Rgb cloud, meadow, sky;
    std::int16_t light;
    bool sunShown;
};

void apply(ElementModel& m, State& s, const char* caption, auto colours) {
    m.setCaption(Id::PTxt, caption);
    const Column c = colours();  // twilight's p and q are computed after the caption is set
    for (int i = 0; i < 3; ++i) m.setBack(Nuv(i), c.cloud);
    m.setBack(Id::Prato, c.meadow);
    m.setFormBackColor(c.sky);
    s.Light = c.light;
    m.setVisible(Id::Sun, c.sunShown);
    m.setVisible(Id::Moon, !c.sunShown);
}

}  // namespace

void TimSun_Timer(State& s, ElementModel& m) {
    s.SunAng = s.SunAng - kTickStep;
    s.SunX = 300 * std::cos(s.SunAng) + 350;
    s.SunY = toInt16(400 - 350 * std::sin(s.SunAng));

    // Three separate tests; exactly one of them holds.
    if (s.SunY <= 375) {
        apply(m, s, "good morning", [] {
            return Column{{250, 250, 250}, {0, 255, 0}, {200, 200, 255}, 255, true};
        });
    }
    if (s.SunY > 375 && s.SunY < 400) {
        apply(m, s, ". . . . .", [&s] {
            const int t = 400 - s.SunY;
            const auto p = static_cast<std::uint8_t>(8 * t);
            const auto q = static_cast<std::uint8_t>(10 * t + 5);
            return Column{{q, q, q}, {0, q, 0}, {p, p, q}, static_cast<std::int16_t>(q), true};
        });
    }
    if (s.SunY >= 400) {
        apply(m, s, "good night", [] {
            return Column{{50, 50, 50}, {0, 25, 0}, {0, 0, 25}, 5, false};
        });
    }
}

void SunPlus_Click(State& s) { s.SunAng = s.SunAng - kButtonStep; }
void SunMinus_Click(State& s) { s.SunAng = s.SunAng + kButtonStep; }

}  // namespace tb
