#pragma once
// The fault steps of a scenario file: what a fault injects, and what a clear-fault ends. A fault
// names its target with exactly one of sensor, axis, switch and link.

#include <yaml-cpp/yaml.h>

#include "runner/faults/fault.h"
#include "runner/scenario/yaml_values.h"

namespace tb::run {

// A fault's value, e.g. {sensor: 1, stuck: 0}: the target, what goes wrong, and the seed or the
// cycles that go with it.
Fault readFault(const YamlValues& values, const YAML::Node& v, const YAML::Node& key);
// A clear-fault's value, e.g. {sensor: 1}: the target whose fault ends.
FaultTarget readFaultTarget(const YamlValues& values, const YAML::Node& v, const YAML::Node& key);

}  // namespace tb::run
