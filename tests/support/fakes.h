#pragma once
// Stand-ins for the controller link and the window's event queue, so the window object runs
// cycle by cycle without a window or files.

#include <deque>
#include <functional>

#include "app/event_pump.h"
#include "app/form1.h"
#include "link/exchange_files.h"
#include "ui/element_model.h"

namespace tb::test {

// A controller that is never there; counts the calls and lets a test look in at each.
struct RecordingLink final : ControllerLink {
    int reads = 0, writes = 0;
    std::function<void(ElementModel&)> onRead;
    std::function<void(const ElementModel&)> onWrite;
    bool ReadOutputs(ElementModel& m) override {
        ++reads;
        if (onRead) onRead(m);
        return true;
    }
    void WriteInputs(const ElementModel& m) override {
        ++writes;
        if (onWrite) onWrite(m);
    }
};

// Window events as a script: each wait runs the queued events one by one, and when none is
// left the pacing timer ticks.
struct ScriptedPump final : EventPump {
    std::deque<std::function<void()>> events;
    std::function<void()> tick;
    void processEvents() override {
        if (events.empty()) return tick();
        auto next = std::move(events.front());
        events.pop_front();
        next();
    }
};

// The window object after Form_Load, on a model of its own.
struct Bench {
    ElementModel model;
    RecordingLink link;
    ScriptedPump pump;
    Form1 form{model, link, pump};
    State& s = form.state();

    Bench() {
        pump.tick = [this] { form.Tim_Timer(); };
        form.Form_Load();
    }
    const Element& operator[](Id id) const { return model[id]; }
};

}  // namespace tb::test
