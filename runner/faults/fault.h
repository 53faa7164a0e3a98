#pragma once
// A fault that a scenario injects between the simulated world and what the controller sees or
// commands: a sensor's reading, an axis's motor, a home switch, or the link itself. Each fault
// sits on one target; a new fault on a target replaces the one there.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb::run {

// The targets, in the order the active faults are listed.
enum class FaultTarget : std::uint8_t {
    Sensor1, Sensor2, Sensor3, Sensor4,  // the readings written as CDAS1..CDAS4
    AxisO, AxisV,
    SwitchHomeO, SwitchHomeV,
    LinkFrozen, LinkDeaf, LinkLate,
    Count
};
inline constexpr int kFaultTargetCount = static_cast<int>(FaultTarget::Count);

enum class FaultKind : std::uint8_t {
    SensorStuck, SensorOffset, SensorScale, SensorNoise,
    AxisStall, AxisSlip,
    SwitchStuck,
    LinkFrozen, LinkDeaf, LinkLate,
};

struct Fault {
    FaultKind kind = FaultKind::SensorStuck;
    FaultTarget target = FaultTarget::Sensor1;
    // Stuck: the value (0..255, or 0/1 for a switch); offset: added; scale: the factor; noise:
    // the standard deviation; slip: the probability of losing a step; late: the cycles.
    double value = 0;
    std::uint64_t seed = 0;  // noise and slip

    friend bool operator==(const Fault&, const Fault&) = default;
};

// What acts on each target, in the targets' order; empty where nothing does.
using ActiveFaults = std::array<std::optional<Fault>, kFaultTargetCount>;

// For a sensor target: the CDAS number 1..4.
constexpr int sensorOf(FaultTarget t) { return static_cast<int>(t) - static_cast<int>(FaultTarget::Sensor1) + 1; }
constexpr FaultTarget sensorTarget(int cdas) {
    return static_cast<FaultTarget>(static_cast<int>(FaultTarget::Sensor1) + cdas - 1);
}

// "sensor 1", "axis O", "switch home-o", "link frozen".
std::string targetText(FaultTarget);
// "sensor 1 stuck 0", "sensor 2 noise 8 seed 42", "axis V slip 0.25 seed 7", "link late 5 cycles".
std::string faultText(const Fault&);

}  // namespace tb::run
