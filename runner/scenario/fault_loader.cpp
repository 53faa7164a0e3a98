/*
 * Turns the YAML map of a fault, or of a clear-fault, into a Fault or a FaultTarget. Both first
 * search the map for the one key that names the target, because that key decides which other keys
 * may stand beside it. For a fault, constant tables then give the allowed keys and the bounds of
 * each effect, and a FaultReading gathers what the keys say in whatever order they come. Rules
 * that span several keys are checked only after the whole map is read. Errors are raised through
 * YamlValues::fail() with the node concerned, and the code relies on that call not returning.
 */
#include "runner/scenario/fault_loader.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "runner/scenario/scenario.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

// The target of a fault or of a clear-fault, from the one key of the four that names it.
FaultTarget target(const YamlValues& values, const std::string& key, const YAML::Node& val, const YAML::Node& kn) {
    // The key is one that targetKey() has accepted, so what is neither sensor, axis nor switch is
    // handled as link at the end.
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
    // Goes through the whole map even after a match, so that a second target, as in {sensor: 1,
    // axis: O}, is refused at its own key. Other keys are passed over here and left to the
    // caller's forEachKey().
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
        // An empty map has no key to point at, so the step's own key gives the place. Scalar() can
        // be used on the first key because the loop has already refused keys that are not scalars.
        const YAML::Node first = map.size() ? map.begin()->first : stepKey;
        values.fail(first, "unknown fault" + (map.size() ? " " + inQuotes(first.Scalar()) : std::string()) +
                        ": " + std::string(what) + " names a sensor (1..4), axis (O, V), switch (home-o, "
                        "home-v) or link (frozen, deaf, late)");
    }
    return *found;
}

// What one fault's map has said so far.
struct FaultReading {
    // The optionals keep "not given" apart from a given zero, which matters for a seed of 0. The
    // key nodes are kept so that a seed or a cycle count found out of place after the loop can be
    // reported where it is written.
    Fault fault;
    std::optional<std::string_view> effect;  // the key that says what goes wrong
    std::optional<std::pair<std::uint64_t, YAML::Node>> seed;  // with their keys, for messages
    std::optional<std::pair<int, YAML::Node>> cycles;
};

// Seeds are read as signed numbers from 0 up to this, so the cast to std::uint64_t never meets a
// negative one.
constexpr long long kMaxSeed = std::numeric_limits<long long>::max();

// What goes wrong, as a key and its amount: a whole number or a real one within bounds, or a
// flag that can only be true.
enum class Amount { Whole, Real, OnlyTrue };
// For Whole the bounds are cast to int when used, so they must be whole numbers within its range;
// OnlyTrue ignores them.
struct EffectRow {
    std::string_view key;
    FaultKind kind;
    Amount amount;
    double min = 0, max = 0;
};

constexpr EffectRow kSensorEffects[] = {
    {"stuck", FaultKind::SensorStuck, Amount::Whole, 0, 255},
    {"offset", FaultKind::SensorOffset, Amount::Real, -255, 255},
    {"scale", FaultKind::SensorScale, Amount::Real, 0, 100},
    {"noise", FaultKind::SensorNoise, Amount::Real, 0, 255},
};
constexpr EffectRow kAxisEffects[] = {
    {"stall", FaultKind::AxisStall, Amount::OnlyTrue},
    {"slip", FaultKind::AxisSlip, Amount::Real, 0, 1},
};
// The key "stuck" is also a sensor's, with another kind and the range 0 to 255, which is why
// effects are looked up within a target's row and not in one common table.
constexpr EffectRow kSwitchEffects[] = {{"stuck", FaultKind::SwitchStuck, Amount::Whole, 0, 1}};

// Each kind of target: the keys its fault's map may hold (the target's first, then what goes
// wrong, then what goes with it), in the order messages list them, and what can go wrong.
struct TargetRow {
    std::string_view key;
    std::span<const std::string_view> keys;
    std::span<const EffectRow> effects;
};

// Apart from the target's own key, "seed" and "cycles", each key listed here needs a row in the
// same target's effects: effectRow() dereferences what it finds without a check.
constexpr std::string_view kSensorKeys[] = {"sensor", "stuck", "offset", "scale", "noise", "seed"};
constexpr std::string_view kAxisKeys[] = {"axis", "stall", "slip", "seed"};
constexpr std::string_view kSwitchKeys[] = {"switch", "stuck"};
constexpr std::string_view kLinkKeys[] = {"link", "cycles"};

// A link has no effects, since its target already says what goes wrong. Its keys are just "link"
// and "cycles", both handled before effectRow() would be asked.
constexpr TargetRow kTargets[] = {
    {"sensor", kSensorKeys, kSensorEffects},
    {"axis", kAxisKeys, kAxisEffects},
    {"switch", kSwitchKeys, kSwitchEffects},
    {"link", kLinkKeys, {}},
};

// targetKey() gives only the keys of the table; forEachKey() only each row's keys.
const TargetRow& targetRow(std::string_view key) {
    // A new kind of target needs a row in the table as well as its name in targetKey(); without
    // the row this would dereference the end.
    return *std::find_if(std::begin(kTargets), std::end(kTargets), [&](const TargetRow& row) { return row.key == key; });
}
const EffectRow& effectRow(const TargetRow& target, std::string_view key) {
    return *std::find_if(target.effects.begin(), target.effects.end(), [&](const EffectRow& row) { return row.key == key; });
}

// "stuck, offset, scale or noise"
std::string effectChoices(const TargetRow& target) {
    std::string s;
    // The separator goes before each item but the first, and is " or " before the last: an axis
    // gives "stall or slip", a switch just "stuck".
    for (std::size_t i = 0; i < target.effects.size(); ++i)
        s += (i == 0 ? "" : i + 1 == target.effects.size() ? " or " : ", ") + std::string(target.effects[i].key);
    return s;
}

// The amount is checked before the rule of one effect per fault, so a second effect with a bad
// amount is reported for its amount. A stall has no amount of its own and keeps the 1 set here.
void readEffect(const YamlValues& values, const EffectRow& row, const YAML::Node& val, const YAML::Node& kn,
                FaultReading& r) {
    const std::string key(row.key);
    double amount = 1;
    switch (row.amount) {
        case Amount::Whole: amount = values.wholeNumber(val, key, kn, int(row.min), int(row.max)); break;
        case Amount::Real: amount = values.numberIn(val, key, kn, row.min, row.max); break;
        case Amount::OnlyTrue:
            if (!values.boolean(val, key, kn)) values.fail(val, kn, inQuotes(key) + " can only be true (clear-fault ends a stall)");
            break;
    }
    if (r.effect) values.fail(kn, "a fault does one thing; this one is already " + inQuotes(*r.effect));
    // This views the constant table's text and not the YAML node's, so it stays valid after the
    // callback returns.
    r.effect = row.key;
    r.fault.kind = row.kind;
    r.fault.value = amount;
}

// A link's fault is its target; only a late one takes cycles, and needs them.
Fault linkFault(const YamlValues& values, const YAML::Node& targetNode, const FaultReading& r) {
    // Works from the target alone, with late as the remaining case, so it must be given a link's
    // target. {link: late, cycles: 5} becomes kind LinkLate with value 5.
    Fault f = r.fault;
    f.kind = f.target == FaultTarget::LinkFrozen ? FaultKind::LinkFrozen
             : f.target == FaultTarget::LinkDeaf ? FaultKind::LinkDeaf
                                                 : FaultKind::LinkLate;
    if (f.kind == FaultKind::LinkLate && !r.cycles) values.fail(targetNode, "'link: late' needs cycles, e.g. cycles: 5");
    if (f.kind != FaultKind::LinkLate && r.cycles) values.fail(r.cycles->second, "only 'link: late' takes cycles");
    if (r.cycles) f.value = r.cycles->first;
    return f;
}

}  // namespace

FaultTarget readFaultTarget(const YamlValues& values, const YAML::Node& v, const YAML::Node& key) {
    if (!v.IsMap())
        values.fail(v, key, "'clear-fault' must be a map naming the target, e.g. {sensor: 1}, not " + typeName(v));
    // The name found becomes the only key allowed, so a clear-fault cannot also carry an effect
    // such as "stuck". It is kept in a local because the key list below only views it.
    const std::string which = targetKey(values, v, key, "clear-fault").first;
    std::optional<FaultTarget> t;
    values.forEachKey(v, "clear-fault", {std::string_view(which)}, [&](const std::string& k, const YAML::Node& n, const YAML::Node& val) {
        t = target(values, k, val, n);
    });
    // Set by now, because targetKey() returned a key that is in this map.
    return *t;
}

Fault readFault(const YamlValues& values, const YAML::Node& v, const YAML::Node& key) {
    if (!v.IsMap()) values.fail(v, key, "'fault' must be a map, e.g. {sensor: 1, stuck: 0}, not " + typeName(v));
    const auto named = targetKey(values, v, key, "fault");
    const std::string& which = named.first;
    const YAML::Node& targetNode = named.second;
    // The row is settled before the keys are read, since the target need not come first: in
    // {stuck: 300, sensor: 1} the bounds for "stuck" are already known to be a sensor's when it is
    // met.
    const TargetRow& row = targetRow(which);
    FaultReading r;
    values.forEachKey(v, "a " + which + " fault", row.keys, [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
        if (k == which) r.fault.target = target(values, k, val, kn);
        else if (k == "seed") r.seed = {static_cast<std::uint64_t>(values.wholeNumber(val, k, kn, 0LL, kMaxSeed)), kn};
        else if (k == "cycles") r.cycles = {values.wholeNumber(val, k, kn, 1, kMaxLateCycles), kn};
        else readEffect(values, effectRow(row, k), val, kn, r);
    });
    // Must come before the check for an effect, which a link never has.
    if (which == "link") return linkFault(values, targetNode, r);
    if (!r.effect) {
        values.fail(targetNode, "the fault on " + targetText(r.fault.target) +
                                    " needs what goes wrong: " + effectChoices(row));
    }
    // Waits until the loop is over, as the seed may be written before the effect it belongs to.
    // The kind is known here, since a fault without an effect has been refused above.
    if (r.seed && r.fault.kind != FaultKind::SensorNoise && r.fault.kind != FaultKind::AxisSlip)
        values.fail(r.seed->second, "only noise and slip take a seed");
    r.fault.seed = r.seed ? r.seed->first : 0;
    return r.fault;
}

}  // namespace tb::run
