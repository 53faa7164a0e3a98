#pragma once
// A made-up run for the plot's tests: a controller that drives both axes out, then hunts around
// the sun, with a cloud passing, dusk and night, and a few marks.

#include "runner/plot/plot_data.h"

#include <cmath>

namespace tb::run::testing {

struct SyntheticRun {
    double period = 0.06;          // s per cycle
    int cycles = 4000;             // 240 s
    double shadeFrom = 90, shadeTo = 120;
    double nightFrom = 160, nightTo = 200;
    double markTimes[3] = {60, 150, 205};
    double acquired = 10;          // px
};

inline PlotData makeSyntheticRun(const SyntheticRun& run = {}) {
    PlotData data(run.acquired);
    double posO = 0, posV = 0;
    for (int i = 0; i < run.cycles; ++i) {
        const double t = i * run.period;
        const bool shaded = t >= run.shadeFrom && t < run.shadeTo;
        const bool night = t >= run.nightFrom && t < run.nightTo;
        const bool hunting = t > 40;
        // Out, then small moves back and forth around the target.
        std::array<bool, 4> out{};
        if (!hunting) {
            out[1] = posO < 800;
            out[3] = posV < 500;
        } else if (!shaded && !night) {
            const int phase = (i / 7) % 4;
            out[0] = phase == 0;
            out[1] = phase == 2;
            out[2] = phase == 1;
            out[3] = phase == 3;
        }
        posO += (out[1] ? 1 : 0) - (out[0] ? 1 : 0);
        posV += (out[3] ? 1 : 0) - (out[2] ? 1 : 0);
        const double error = hunting ? 3 + 2 * std::sin(i * 0.3) + (shaded ? 10 * (t - run.shadeFrom) / 30 : 0)
                                     : 300 * (1 - t / 45);
        const int lit = night ? 14 : shaded ? 46 : 132;
        const int dim = night ? 12 : shaded ? 46 : 110;
        const bool rightLit = (i / 150) % 2 == 0;
        const bool topLit = (i / 230) % 2 == 0;
        const std::array<int, 4> cdas{rightLit ? dim : lit, rightLit ? lit : dim, topLit ? dim : lit,
                                      topLit ? lit : dim};
        data.add(t, cdas, error, posO, posV, out, night, shaded);
    }
    data.addMark(run.markTimes[0], "cloud arrives");
    data.addMark(run.markTimes[1], "dusk");
    data.addMark(run.markTimes[2], "wind on");
    return data;
}

}  // namespace tb::run::testing
