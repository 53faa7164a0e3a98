#include "link/interlock.h"

namespace tb {

void Chk_Click(State& s, ElementModel& m, int index) {
    // The partner's handler runs nested when the partner changes; the guard sends it back at once.
    if (s.ClickBusy) return;
    s.ClickBusy = true;
    const int partner = index ^ 1;  // 0 <-> 1, 2 <-> 3
    if (m[Chk(index)].value == 1) m.setValue(Chk(partner), 0);
    s.ClickBusy = false;
}

void Ck_Click(State& s, ElementModel& m, int index) {
    if (index != 2) return;  // the home switches and the spare input do nothing here
    const bool windOn = m[Ck(2)].value == 1;
    m.setTimerEnabled(TimerId::TimAnem, windOn);
    m.setBack(Id::Vento, windOn ? colours::red : colours::green);
    s.ClickBusy = false;
}

}  // namespace tb
