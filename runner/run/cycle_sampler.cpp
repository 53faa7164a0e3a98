/*
 * Turns what the bench shows after a cycle into one set of named values for conditions and the
 * plot. One observation is made first and feeds the sample, the running figures and the segment
 * figures, so all three agree on the cycle. The figures take it in before they fill in their own
 * values, so the current cycle already counts in them. Positions, stall counts and the lockstep
 * flags carry over between calls, so sampling has to happen once for each cycle, in order.
 */
#include "runner/run/cycle_sampler.h"

#include <utility>

#include "runner/run/head_reach.h"
#include "world/world.h"

namespace tb::run {

namespace {

// What a condition sees that the figures take too, from the observation made of the cycle.
void fillObserved(const CycleObservation& o, Sample& out) {
    out[Var::Cycle] = static_cast<double>(o.cycle);
    out[Var::Time] = o.time;
    const bool bits[] = {o.commandO[0], o.commandO[1], o.commandV[0], o.commandV[1]};
    // The four toggles as bits of one number, O in the low two and V in the high two: commandO[1]
    // and commandV[0] on give 2 + 4 = 6.
    out[Var::Out] = bits[0] + 2 * bits[1] + 4 * bits[2] + 8 * bits[3];
    // Relies on Out0 to Out3 standing next to each other in Var, in that order.
    for (int k = 0; k < 4; ++k) out[static_cast<Var>(static_cast<int>(Var::Out0) + k)] = bits[k];
    out[Var::Wind] = o.wind;
    out[Var::PosO] = o.posO;
    out[Var::PosV] = o.posV;
    out[Var::Shaded] = o.shaded;
    out[Var::Night] = o.night;
    out[Var::Error] = o.error;
}

}  // namespace

CycleObservation CycleSampler::observe(const State& s, const ElementModel& m, const ExchangeFilesLink& link, long cycle,
                                       double time) {
    CycleObservation o;
    o.time = time;
    o.cycle = cycle;
    o.error = trackingError(s, m);
    o.day = s.Light == 255;
    o.shaded = sunBehindCloud(s);
    o.night = m[Id::Moon].visible;
    o.wind = m[Ck(2)].value != 0;
    o.outOfReach = !sunWithinReach(s, acquiredThreshold_);
    o.posO = s.PosO;
    o.posV = s.PosV;
    o.prevPosO = prevPosO_;  // the prologue leaves both axes at home
    o.prevPosV = prevPosV_;
    for (int k = 0; k < 2; ++k) {
        o.commandO[k] = m[Chk(k)].value != 0;
        o.commandV[k] = m[Chk(2 + k)].value != 0;
    }
    o.consumed = link.consumed();
    o.badCommand = link.badCommand();
    // Each flag is read and cleared in one go, so what was set between two cycles marks the next
    // one alone; a second observation of the same cycle would miss it.
    o.unanswered = std::exchange(unanswered_, false);
    o.late = std::exchange(late_, false);
    o.answeredInPlace = std::exchange(answeredInPlace_, false);
    return o;
}

void CycleSampler::sample(const State& s, const ElementModel& m, const ExchangeFilesLink& link,
                          const FaultInjector& faults, long cycle, double time, Sample& out) {
    const CycleObservation o = observe(s, m, link, cycle, time);
    fillObserved(o, out);
    // As written to inp.txt (a stuck home switch shows here, not in home-o and home-v).
    const FaultyLink& sent = faults.faultyLink();
    out[Var::Port] = sent.sentPort();
    for (int n = 1; n <= 4; ++n) out[static_cast<Var>(static_cast<int>(Var::Cdas1) + n - 1)] = m[barOfCdas(n)].value;
    out[Var::HomeO] = m[Ck(0)].value;
    out[Var::HomeV] = m[Ck(1)].value;
    const auto [headX, headY] = headCentre(m);
    out[Var::HeadX] = headX;
    out[Var::HeadY] = headY;
    out[Var::SunX] = s.SunX;
    out[Var::SunY] = s.SunY;
    out[Var::Light] = s.Light;
    // A stalled axis was commanded when one of its OUT toggles was on in this cycle.
    stalledCyclesO_ += faults.stalled(Axis::O) && (o.commandO[0] || o.commandO[1]);
    // The condition adds 0 or 1, so a stalled axis with both toggles off leaves its count as it
    // was.
    stalledCyclesV_ += faults.stalled(Axis::V) && (o.commandV[0] || o.commandV[1]);
    out[Var::FaultActive] = faults.anyActive();
    for (int n = 1; n <= 4; ++n) out[static_cast<Var>(static_cast<int>(Var::TrueCdas1) + n - 1)] = sent.trueReading(n);
    out[Var::StalledCyclesO] = static_cast<double>(stalledCyclesO_);
    out[Var::StalledCyclesV] = static_cast<double>(stalledCyclesV_);
    figures_.add(o);
    figures_.fill(out);
    segments_.add(o);
    out.segments = segments_.values();
    // Moved on only now: done before the observation, the previous and current positions would be
    // equal in every cycle.
    prevPosO_ = s.PosO;
    prevPosV_ = s.PosV;
}

void addToPlot(PlotData& plot, double time, const Sample& s) {
    plot.add(time, {int(s[Var::Cdas1]), int(s[Var::Cdas2]), int(s[Var::Cdas3]), int(s[Var::Cdas4])}, s[Var::Error],
             s[Var::PosO], s[Var::PosV], {s[Var::Out0] != 0, s[Var::Out1] != 0, s[Var::Out2] != 0, s[Var::Out3] != 0},
             s[Var::Night] != 0, s[Var::Shaded] != 0);
}

}  // namespace tb::run
