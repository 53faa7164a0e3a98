#include "runner/scenario/fault_loader.h"

#include <limits>
#include <optional>
#include <utility>

#include "runner/scenario/scenario.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

// The target of a fault or of a clear-fault, from the one key of the four that names it.
FaultTarget target(const YamlValues& values, const std::string& key, const YAML::Node& val, const YAML::Node& kn) {
    if (key == "sensor") return sensorTarget(values.wholeNumber(val, "sensor", kn, 1, 4));
    const std::string name = values.scalar(val, key, kn);
    if (key == "axis") {
        if (name == "O" || name == "o") return FaultTarget::AxisO;
        if (name == "V" || name == "v") return FaultTarget::AxisV;
        values.fail(val, kn, "'axis' must be O or V, not " + name);
    }
    if (key == "switch") {
        if (name == "home-o") return FaultTarget::SwitchHomeO;
        if (name == "home-v") return FaultTarget::SwitchHomeV;
        values.fail(val, kn, "'switch' must be home-o or home-v, not " + name);
    }
    if (name == "frozen") return FaultTarget::LinkFrozen;
    if (name == "deaf") return FaultTarget::LinkDeaf;
    if (name == "late") return FaultTarget::LinkLate;
    values.fail(val, kn, "'link' must be frozen, deaf or late, not " + name);
}

// The key of `map` that names the target: exactly one of sensor, axis, switch, link.
std::pair<std::string, YAML::Node> targetKey(const YamlValues& values, const YAML::Node& map,
                                             const YAML::Node& stepKey, std::string_view what) {
    std::optional<std::pair<std::string, YAML::Node>> found;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const YAML::Node kn = it->first;
        if (!kn.IsScalar()) values.fail(kn, "a key of " + std::string(what) + " must be a name");
        const std::string& key = kn.Scalar();
        if (key != "sensor" && key != "axis" && key != "switch" && key != "link") continue;
        if (found) values.fail(kn, inQuotes(what) + " is on one target; this one also names " + inQuotes(key));
        found = {key, kn};
    }
    if (!found) {
        const YAML::Node first = map.size() ? map.begin()->first : stepKey;
        values.fail(first, "unknown fault" + (map.size() ? " " + inQuotes(first.Scalar()) : std::string()) +
                        ": " + std::string(what) + " names a sensor (1..4), axis (O, V), switch (home-o, "
                        "home-v) or link (frozen, deaf, late)");
    }
    return *found;
}

}  // namespace

FaultTarget readFaultTarget(const YamlValues& values, const YAML::Node& v, const YAML::Node& key) {
    if (!v.IsMap())
        values.fail(v, key, "'clear-fault' must be a map naming the target, e.g. {sensor: 1}, not " + typeName(v));
    const std::string which = targetKey(values, v, key, "clear-fault").first;
    std::optional<FaultTarget> t;
    values.forEachKey(v, "clear-fault", {std::string_view(which)}, [&](const std::string& k, const YAML::Node& n, const YAML::Node& val) {
        t = target(values, k, val, n);
    });
    return *t;
}

Fault readFault(const YamlValues& values, const YAML::Node& v, const YAML::Node& key) {
    if (!v.IsMap()) values.fail(v, key, "'fault' must be a map, e.g. {sensor: 1, stuck: 0}, not " + typeName(v));
    const auto named = targetKey(values, v, key, "fault");
    const std::string& which = named.first;
    const YAML::Node& targetNode = named.second;
    Fault f;
    // What the fault does: exactly one of these keys; the seed and the cycles go with it.
    std::optional<std::string> effect;
    std::optional<std::uint64_t> seed;
    YAML::Node seedKey;
    std::optional<int> cycles;
    YAML::Node cyclesKey;
    auto setEffect = [&](const std::string& k, const YAML::Node& kn, FaultKind kind, double value) {
        if (effect) values.fail(kn, "a fault does one thing; this one is already " + inQuotes(*effect));
        effect = k;
        f.kind = kind;
        f.value = value;
    };
    const YamlValues::KeyHandler handle = [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
        if (k == which) {
            f.target = target(values, k, val, kn);
        } else if (k == "seed") {
            seed = static_cast<std::uint64_t>(values.wholeNumber(val, k, kn, 0LL, std::numeric_limits<long long>::max()));
            seedKey = kn;
        } else if (k == "cycles") {
            cycles = values.wholeNumber(val, k, kn, 1, kMaxLateCycles);
            cyclesKey = kn;
        } else if (k == "stuck") {
            const int max = which == "switch" ? 1 : 255;
            setEffect(k, kn, which == "switch" ? FaultKind::SwitchStuck : FaultKind::SensorStuck,
                      values.wholeNumber(val, k, kn, 0, max));
        } else if (k == "offset") {
            setEffect(k, kn, FaultKind::SensorOffset, values.numberIn(val, k, kn, -255, 255));
        } else if (k == "scale") {
            setEffect(k, kn, FaultKind::SensorScale, values.numberIn(val, k, kn, 0, 100));
        } else if (k == "noise") {
            setEffect(k, kn, FaultKind::SensorNoise, values.numberIn(val, k, kn, 0, 255));
        } else if (k == "slip") {
            setEffect(k, kn, FaultKind::AxisSlip, values.numberIn(val, k, kn, 0, 1));
        } else if (k == "stall") {
            if (!values.boolean(val, k, kn)) values.fail(val, kn, "'stall' can only be true (clear-fault ends a stall)");
            setEffect(k, kn, FaultKind::AxisStall, 1);
        }
    };
    const std::string what = "a " + which + " fault";
    if (which == "sensor") values.forEachKey(v, what, {"sensor", "stuck", "offset", "scale", "noise", "seed"}, handle);
    else if (which == "axis") values.forEachKey(v, what, {"axis", "stall", "slip", "seed"}, handle);
    else if (which == "switch") values.forEachKey(v, what, {"switch", "stuck"}, handle);
    else values.forEachKey(v, what, {"link", "cycles"}, handle);
    if (which == "link") {
        f.kind = f.target == FaultTarget::LinkFrozen ? FaultKind::LinkFrozen
                 : f.target == FaultTarget::LinkDeaf ? FaultKind::LinkDeaf
                                                     : FaultKind::LinkLate;
        if (f.kind == FaultKind::LinkLate && !cycles) values.fail(targetNode, "'link: late' needs cycles, e.g. cycles: 5");
        if (f.kind != FaultKind::LinkLate && cycles) values.fail(cyclesKey, "only 'link: late' takes cycles");
        if (cycles) f.value = *cycles;
        return f;
    }
    if (!effect) {
        const char* choices = which == "sensor" ? "stuck, offset, scale or noise"
                              : which == "axis" ? "stall or slip"
                                                : "stuck";
        values.fail(targetNode, "the fault on " + targetText(f.target) + " needs what goes wrong: " + choices);
    }
    if (seed && f.kind != FaultKind::SensorNoise && f.kind != FaultKind::AxisSlip)
        values.fail(seedKey, "only noise and slip take a seed");
    f.seed = seed.value_or(0);
    return f;
}

}  // namespace tb::run
