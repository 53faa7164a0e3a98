#pragma once
// The window object: the state record, start-up, the main loop paced by the speed control,
// the handlers of its timers and elements, and shutdown. It knows no widgets: a view shows
// its element model and forwards the user's input to it.

#include <cstdint>
#include <functional>

#include "app/event_pump.h"
#include "core/state.h"
#include "link/exchange_files.h"
#include "ui/element_model.h"

namespace tb {

enum class Axis { O, V };

class Form1 {
public:
    Form1(ElementModel& model, ControllerLink& link, EventPump& pump);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    const State& state() const { return s_; }
    State& state() { return s_; }
    ElementModel& model() { return m_; }

    void Form_Load();
    // The prologue, then cycle after cycle until the window closes.
    void Form_Activate();
    void Form_Unload();

    void prologue();
    // One turn of the main loop up to its wait: read the outputs, place the sun, step the axes
    // for each OUT toggle that is on, place the head and compute the sensors, lay out the
    // anemometer, write the inputs and set the pacing timer to the speed control.
    void cycle();
    // The rest of the turn: process window events until the pacing timer ticks (or the window
    // closes).
    void waitForTick();

    void Tim_Timer();
    void timerTick(TimerId);
    void Form_DragDrop(float X, float Y);

    // Asked before each axis step of a cycle (an OUT toggle being on); false keeps the axis
    // where it is for that call. Tools that stand in for a faulty drive use it; the bench itself
    // never sets one, and without one every step is taken.
    using StepFilter = std::function<bool(Axis, std::int16_t direction)>;
    void setStepFilter(StepFilter filter) { stepFilter_ = std::move(filter); }

private:
    void onClick(Id);
    bool stepAllowed(Axis a, std::int16_t direction) const { return !stepFilter_ || stepFilter_(a, direction); }

    State s_;
    ElementModel& m_;
    ControllerLink& link_;
    EventPump& pump_;
    StepFilter stepFilter_;
};

}  // namespace tb
