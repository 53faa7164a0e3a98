#include "runner/run/cycle_sampler.h"

#include <utility>

#include "runner/run/head_reach.h"
#include "world/world.h"

namespace tb::run {

void CycleSampler::sample(const State& s, const ElementModel& m, const ExchangeFilesLink& link,
                          const FaultInjector& faults, long cycle, double time, Sample& out) {
    const auto [headX, headY] = headCentre(m);
    const double error = trackingError(s, m);
    const bool shaded = sunBehindCloud(s);
    const bool night = m[Id::Moon].visible;
    const int out0 = m[Chk(0)].value, out1 = m[Chk(1)].value, out2 = m[Chk(2)].value, out3 = m[Chk(3)].value;

    out[Var::Cycle] = static_cast<double>(cycle);
    out[Var::Time] = time;
    // As written to inp.txt (a stuck home switch shows here, not in home-o and home-v).
    const FaultyLink& sent = faults.faultyLink();
    out[Var::Port] = sent.sentPort();
    for (int n = 1; n <= 4; ++n) out[static_cast<Var>(static_cast<int>(Var::Cdas1) + n - 1)] = m[barOfCdas(n)].value;
    out[Var::Out] = out0 + 2 * out1 + 4 * out2 + 8 * out3;
    out[Var::Out0] = out0;
    out[Var::Out1] = out1;
    out[Var::Out2] = out2;
    out[Var::Out3] = out3;
    out[Var::HomeO] = m[Ck(0)].value;
    out[Var::HomeV] = m[Ck(1)].value;
    out[Var::Wind] = m[Ck(2)].value;
    out[Var::PosO] = s.PosO;
    out[Var::PosV] = s.PosV;
    out[Var::HeadX] = headX;
    out[Var::HeadY] = headY;
    out[Var::SunX] = s.SunX;
    out[Var::SunY] = s.SunY;
    out[Var::Light] = s.Light;
    out[Var::Shaded] = shaded;
    out[Var::Night] = night;
    out[Var::Error] = error;
    // A stalled axis was commanded when one of its OUT toggles was on in this cycle.
    stalledCyclesO_ += faults.stalled(Axis::O) && (out0 || out1);
    stalledCyclesV_ += faults.stalled(Axis::V) && (out2 || out3);
    out[Var::FaultActive] = faults.anyActive();
    for (int n = 1; n <= 4; ++n) out[static_cast<Var>(static_cast<int>(Var::TrueCdas1) + n - 1)] = sent.trueReading(n);
    out[Var::StalledCyclesO] = static_cast<double>(stalledCyclesO_);
    out[Var::StalledCyclesV] = static_cast<double>(stalledCyclesV_);

    CycleObservation o;
    o.time = time;
    o.cycle = cycle;
    o.error = error;
    o.day = s.Light == 255;
    o.shaded = shaded;
    o.night = night;
    o.wind = m[Ck(2)].value != 0;
    o.outOfReach = !sunWithinReach(s, acquiredThreshold_);
    o.posO = s.PosO;
    o.posV = s.PosV;
    o.prevPosO = prevPosO_;  // the prologue leaves both axes at home
    o.prevPosV = prevPosV_;
    o.commandO[0] = out0;
    o.commandO[1] = out1;
    o.commandV[0] = out2;
    o.commandV[1] = out3;
    o.consumed = link.consumed();
    o.badCommand = link.badCommand();
    o.unanswered = std::exchange(unanswered_, false);
    figures_.add(o);
    figures_.fill(out);
    segments_.add(o);
    out.segments = segments_.values();
    prevPosO_ = s.PosO;
    prevPosV_ = s.PosV;
}

void addToPlot(PlotData& plot, double time, const Sample& s) {
    plot.add(time, {int(s[Var::Cdas1]), int(s[Var::Cdas2]), int(s[Var::Cdas3]), int(s[Var::Cdas4])}, s[Var::Error],
             s[Var::PosO], s[Var::PosV], {s[Var::Out0] != 0, s[Var::Out1] != 0, s[Var::Out2] != 0, s[Var::Out3] != 0},
             s[Var::Night] != 0, s[Var::Shaded] != 0);
}

}  // namespace tb::run
