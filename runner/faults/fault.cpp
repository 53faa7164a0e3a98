/*
 * Puts a fault into words, for people to read. faultText starts from targetText's name for the
 * target and adds what the kind needs: a value, a value and a seed, or nothing.
 */
#include "runner/faults/fault.h"

#include "runner/text/text.h"

namespace tb::run {

std::string targetText(FaultTarget t) {
    switch (t) {
        case FaultTarget::Sensor1: case FaultTarget::Sensor2: case FaultTarget::Sensor3: case FaultTarget::Sensor4:
            // The number comes from the enumerator's position: Sensor3 lies 2 after Sensor1, so
            // sensorOf gives 3 and the text is "sensor 3".
            return "sensor " + std::to_string(sensorOf(t));
        case FaultTarget::AxisO: return "axis O";
        case FaultTarget::AxisV: return "axis V";
        case FaultTarget::SwitchHomeO: return "switch home-o";
        case FaultTarget::SwitchHomeV: return "switch home-v";
        case FaultTarget::LinkFrozen: return "link frozen";
        case FaultTarget::LinkDeaf: return "link deaf";
        case FaultTarget::LinkLate: return "link late";
        case FaultTarget::Count: break;
    }
    return "?";
}

std::string faultText(const Fault& f) {
    const std::string target = targetText(f.target);
    // Only noise and slip draw random numbers, so only their texts end with it.
    const std::string seed = " seed " + std::to_string(f.seed);
    switch (f.kind) {
        case FaultKind::SensorStuck: case FaultKind::SwitchStuck: return target + " stuck " + numberText(f.value);
        case FaultKind::SensorOffset: return target + " offset " + numberText(f.value);
        case FaultKind::SensorScale: return target + " scale " + numberText(f.value);
        case FaultKind::SensorNoise: return target + " noise " + numberText(f.value) + seed;
        case FaultKind::AxisStall: return target + " stalled";
        case FaultKind::AxisSlip: return target + " slip " + numberText(f.value) + seed;
        // The target's name already says what the fault does.
        case FaultKind::LinkFrozen: case FaultKind::LinkDeaf: return target;
        // Cut to a whole number as FaultyLink::set does, so 5.9 reads as 5 cycles and also acts as
        // 5.
        case FaultKind::LinkLate: return target + " " + counted(static_cast<long long>(f.value), "cycle");
    }
    return target;
}

}  // namespace tb::run
