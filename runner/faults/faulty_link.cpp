/*
 * Applies sensor, switch and link faults to what the bench and the controller exchange.
 * ReadOutputs opens a cycle by advancing the count that late commands are timed by, and passes
 * commands on, drops them or queues them; WriteInputs then falsifies the readings and the port
 * value before they go to the lower link. set and clear only change the state these two consult,
 * so a fault acts from the next call on.
 */
#include "runner/faults/faulty_link.h"

#include <algorithm>

#include "core/rounding.h"

namespace tb::run {

namespace {

// Rounds before clamping, halves to even: 254.5 gives 254, while 300 gives 255 and -3 gives 0.
int clampedReading(double v) { return static_cast<int>(std::clamp(roundHalfEven(v), 0.0, 255.0)); }

}  // namespace

int FaultyLink::faulty(SensorFault& s, int reading) {
    switch (s.fault.kind) {
        // Not clamped, unlike the other kinds, so the value must already lie in 0..255.
        case FaultKind::SensorStuck: return static_cast<int>(s.fault.value);
        case FaultKind::SensorOffset: return clampedReading(reading + s.fault.value);
        case FaultKind::SensorScale: return clampedReading(reading * s.fault.value);
        // Each call advances the fault's own random sequence, so a second call for the same cycle
        // would shift all later noise.
        case FaultKind::SensorNoise: return clampedReading(reading + s.fault.value * s.random.normal());
        // Not a sensor's kinds: a sensor is never given one.
        case FaultKind::AxisStall: case FaultKind::AxisSlip: case FaultKind::SwitchStuck:
        case FaultKind::LinkFrozen: case FaultKind::LinkDeaf: case FaultKind::LinkLate:
            break;
    }
    return reading;
}

void FaultyLink::set(const Fault& f) {
    switch (f.target) {
        case FaultTarget::Sensor1: case FaultTarget::Sensor2: case FaultTarget::Sensor3: case FaultTarget::Sensor4:
            // A fresh generator each time: setting the same noise again restarts its sequence from
            // the seed.
            sensors_[static_cast<std::size_t>(sensorOf(f.target) - 1)] = SensorFault{f, FaultRandom(f.seed)};
            break;
        case FaultTarget::SwitchHomeO: switches_[0] = static_cast<int>(f.value); break;
        case FaultTarget::SwitchHomeV: switches_[1] = static_cast<int>(f.value); break;
        case FaultTarget::LinkFrozen: frozen_ = true; break;
        case FaultTarget::LinkDeaf: deaf_ = true; break;
        case FaultTarget::LinkLate: lateCycles_ = static_cast<int>(f.value); break;
        // The axes' faults act on the bench's steps (FaultInjector), not on what crosses the link.
        case FaultTarget::AxisO: case FaultTarget::AxisV: case FaultTarget::Count: break;
    }
}

void FaultyLink::clear(FaultTarget t) {
    switch (t) {
        case FaultTarget::Sensor1: case FaultTarget::Sensor2: case FaultTarget::Sensor3: case FaultTarget::Sensor4:
            sensors_[static_cast<std::size_t>(sensorOf(t) - 1)].reset();
            break;
        case FaultTarget::SwitchHomeO: switches_[0].reset(); break;
        case FaultTarget::SwitchHomeV: switches_[1].reset(); break;
        case FaultTarget::LinkFrozen: frozen_ = false; break;
        case FaultTarget::LinkDeaf: deaf_ = false; break;
        // Commands still on their way arrive with the next cycle, before any newer one.
        case FaultTarget::LinkLate: lateCycles_.reset(); break;
        case FaultTarget::AxisO: case FaultTarget::AxisV: case FaultTarget::Count: break;
    }
}

void FaultyLink::deliverDue(ElementModel& m) {
    // Stops at the first command not yet due, so a newer one with a shorter delay waits behind it
    // and the order is kept. Without a delay set, the whole queue goes out.
    while (!late_.empty() && (!lateCycles_ || late_.front().dueCycle <= cycle_)) {
        // Bit by bit, as the bench reads out.txt, so that the interlock runs as usual.
        for (int k = 0; k < 4; ++k) m.setValue(Chk(k), (late_.front().bits >> k) & 1u);
        late_.pop_front();
    }
}

bool FaultyLink::ReadOutputs(ElementModel& m) {
    ++cycle_;
    if (!deaf_ && !lateCycles_ && late_.empty()) return lower_.ReadOutputs(m);
    // Older commands go in before the file is read, so that a newer one read straight into the
    // model has the last word.
    deliverDue(m);
    if (!deaf_ && !lateCycles_) return lower_.ReadOutputs(m);
    // The file is read even when deaf, and its command then dropped.
    const bool failed = lower_.ReadOutputs(scratch_);
    if (!failed && !deaf_) {
        unsigned bits = 0;
        for (int k = 0; k < 4; ++k) bits |= static_cast<unsigned>(scratch_[Chk(k)].value == 1) << k;
        // Read in cycle 10 with a delay of 5, a command is due in cycle 15; values 1, 0, 1, 0
        // travel as bits 5.
        late_.push_back({cycle_ + *lateCycles_, bits});
    }
    return failed;
}

void FaultyLink::WriteInputs(const ElementModel& m) {
    for (std::size_t i = 0; i < 4; ++i) {
        const Id bar = barOfCdas(static_cast<int>(i) + 1);
        // Noted before the bar is overwritten, or the true reading would be lost.
        trueReading_[i] = m[bar].value;
        // The bar shows what the controller gets; the next cycle's sensor reading replaces it.
        if (sensors_[i] && model_) model_->setValue(bar, faulty(*sensors_[i], trueReading_[i]));
    }
    const int homeO = switches_[0].value_or(m[Ck(0)].value), homeV = switches_[1].value_or(m[Ck(1)].value);
    sentPort_ = portValue(homeO, homeV, m[Ck(2)].value);
    // Comes after the bars and sentPort_ are updated, so both stay current while frozen and noise
    // keeps drawing.
    if (frozen_) return;
    if (!switches_[0] && !switches_[1]) return lower_.WriteInputs(m);
    // A stuck switch is put only into this text, since the model's own switch state must stay
    // true; the bars already carry the sensor faults.
    lower_.writeInputText(inputFileText(sentPort_, {m[barOfCdas(1)].value, m[barOfCdas(2)].value,
                                                    m[barOfCdas(3)].value, m[barOfCdas(4)].value}));
}

}  // namespace tb::run
