#pragma once
// The window object over its element model, started as the bench starts it (Form_Load, then
// the prologue), with no files and no waiting: what is left is the simulation core.

#include <cstdio>
#include <cstdlib>

#include "app/form1.h"
#include "world/limits.h"

namespace tb::bench {

// A controller link that exchanges nothing.
class NullLink final : public ControllerLink {
public:
    bool ReadOutputs(ElementModel&) override { return true; }
    void WriteInputs(const ElementModel&) override {}
};

// The benchmarks call cycle(), which never waits: an event pump that is used is a fault.
class UnusedPump final : public EventPump {
public:
    void processEvents() override {
        std::fputs("the cycle asked for window events\n", stderr);
        std::abort();
    }
};

struct StartedCore {
    explicit StartedCore(ControllerLink& link) : form(model, link, pump) {
        form.Form_Load();
        form.prologue();
    }
    ElementModel model;
    UnusedPump pump;
    Form1 form;
};

// Sends each axis back the other way at its end, so that every cycle steps both axes.
// Start with OUT toggles 1 and 3 on (both axes away from home).
inline void turnAxesAtTheirEnds(StartedCore& core) {
    const State& s = core.form.state();
    ElementModel& m = core.model;
    if (s.PosO >= kPosOMax) m.setValue(Chk(0), 1);  // the interlock turns OUT 1 off
    if (s.PosO <= 0 && m[Chk(0)].value == 1) m.setValue(Chk(1), 1);
    if (s.PosV >= kPosVMax) m.setValue(Chk(2), 1);
    if (s.PosV <= 0 && m[Chk(2)].value == 1) m.setValue(Chk(3), 1);
}

}  // namespace tb::bench
