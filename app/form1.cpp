/*
 * Runs the bench as a loop that alternates one cycle of work with a wait for the pacing timer.
 * Form_Load must come before Form_Activate, since it fills the shared state and raises the flag
 * the loop tests. Within a cycle, commands are read first and inputs written last, so the inputs
 * follow the steps just commanded. Timer ticks, clicks and drops change the same state and model
 * between cycles.
 */
#include "app/form1.h"

#include "core/rounding.h"
#include "link/interlock.h"
#include "ui/window_limits.h"
#include "world/world.h"

namespace tb {

Form1::Form1(ElementModel& model, ControllerLink& link, EventPump& pump) : m_(model), link_(link), pump_(pump) {
    // The handler captures this, so the object must stay at one address and outlive any click the
    // model delivers.
    m_.setClickHandler([this](Id id) { onClick(id); });
}

void Form1::Form_Load() {
    s_.BaseX = 60;
    s_.BaseY = 550.0;
    s_.HeadX = 100;
    s_.HeadY = 100;
    s_.PosO = 0;
    s_.PosV = 0;
    // Four fifths of pi, or 144 degrees.
    s_.SunAng = kPi - kPi / 5;
    TimSun_Timer(s_, m_);
    m_.setValue(Id::Vel, kStartSpeed);
    s_.ArmH = 230;
    s_.ArmLow = s_.ArmH;
    m_.setLeft(Testa(1), s_.BaseX - 40);
    m_.setTop(Testa(1), s_.BaseY - 180);
    s_.Running = true;
    for (int n = 1; n <= 4; ++n) m_.setBack(FT(n), colours::red);
}

void Form1::prologue() {
    m_.setValue(Ck(2), 1);
    m_.setValue(Ck(2), 0);
    MoveO(s_, m_, 0);
    MoveCloud(s_, m_, 193, 100);
}

void Form1::Form_Activate() {
    prologue();
    while (s_.Running) {
        cycle();
        waitForTick();
    }
}

void Form1::cycle() {
    link_.ReadOutputs(m_);

    const float w = static_cast<float>(m_[Id::Sun].width);
    // SunX and SunY are the centre, so half the width gives the corner; the width serves for both
    // directions.
    m_.setLeft(Id::Sun, s_.SunX - w / 2);
    m_.setTop(Id::Sun, s_.SunY - w / 2);

    // With both toggles of an axis on, both calls are made in the same cycle, direction 0 first.
    if (m_[Chk(0)].value == 1 && stepAllowed(Axis::O, 0)) MoveO(s_, m_, 0);
    if (m_[Chk(1)].value == 1 && stepAllowed(Axis::O, -1)) MoveO(s_, m_, -1);
    if (m_[Chk(2)].value == 1 && stepAllowed(Axis::V, 0)) MoveV(s_, m_, 0);
    if (m_[Chk(3)].value == 1 && stepAllowed(Axis::V, -1)) MoveV(s_, m_, -1);

    PlaceHead(s_, m_, s_.HeadX, toInt16(s_.HeadY));
    DrawAnemometer(s_, m_);
    link_.WriteInputs(m_);
    // Set again in each cycle, so a changed speed takes effect from the next wait.
    m_.setTimerInterval(TimerId::Tim, m_[Id::Vel].value);
}

void Form1::waitForTick() {
    s_.Waiting = true;
    while (s_.Waiting) pump_.processEvents();
}

void Form1::Tim_Timer() { s_.Waiting = false; }

void Form1::Form_Unload() {
    // Both flags must fall: Waiting ends the inner wait, Running the loop around it.
    s_.Running = false;
    s_.Waiting = false;
}

void Form1::timerTick(TimerId t) {
    switch (t) {
        case TimerId::Tim: Tim_Timer(); break;
        case TimerId::TimSun: TimSun_Timer(s_, m_); break;
        case TimerId::TimAnem: TimAnem_Timer(s_); break;
        case TimerId::Count: break;
    }
}

// The tb:: prefix picks the free function; without it the name would mean this member.
void Form1::Form_DragDrop(float X, float Y) { tb::Form_DragDrop(s_, m_, X, Y); }

void Form1::onClick(Id id) {
    if (const int i = indexIn(id, Id::Chk0, 4); i >= 0) return Chk_Click(s_, m_, i);
    if (const int i = indexIn(id, Id::Ck0, 4); i >= 0) return Ck_Click(s_, m_, i);
    if (id == Id::SunPlus) return SunPlus_Click(s_);
    if (id == Id::SunMinus) return SunMinus_Click(s_);
    // Braccio(3) takes clicks and does nothing with them.
}

}  // namespace tb
