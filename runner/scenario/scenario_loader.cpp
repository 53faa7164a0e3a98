#include "runner/scenario/scenario_loader.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <concepts>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "runner/scenario/scenario_error.h"

namespace tb::run {

namespace fs = std::filesystem;

namespace {

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string join(std::initializer_list<std::string_view> names) {
    std::string s;
    for (const std::string_view n : names) {
        if (!s.empty()) s += ", ";
        s += n;
    }
    return s;
}

std::string typeName(const YAML::Node& n) {
    switch (n.Type()) {
        case YAML::NodeType::Map: return "a map";
        case YAML::NodeType::Sequence: return "a list";
        case YAML::NodeType::Null: return "empty";
        case YAML::NodeType::Scalar: return "\"" + n.Scalar() + "\"";
        default: return "undefined";
    }
}

bool hasControlCharacter(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

// Checks one scenario document and builds the Scenario from it.
class Loader {
public:
    Loader(std::string_view source, const fs::path& file, const LoadOptions& options)
        : source_(source), file_(file.string()), options_(options) {
        scenario_.file = file;
        std::error_code ec;
        const fs::path absolute = fs::absolute(file, ec);
        baseDir_ = (ec ? file : absolute).parent_path();
    }

    Scenario run(const YAML::Node& root) {
        if (root.IsNull()) fail(root, "the file has no scenario in it");
        if (!root.IsMap()) fail(root, "a scenario is a map of keys (name, steps, ...), not " + typeName(root));

        bool haveName = false, haveSteps = false;
        forEachKey(root, "scenario", {"name", "description", "controller", "start", "sun-speed",
                                      "acquired", "expect-failure", "steps"},
                   [&](const std::string& key, const YAML::Node& k, const YAML::Node& v) {
            if (key == "name") {
                scenario_.name = text(v, "name", k);
                if (scenario_.name.empty()) fail(v, k, "'name' is empty");
                if (hasControlCharacter(scenario_.name)) fail(v, k, "'name' must be one line");
                haveName = true;
            } else if (key == "description") {
                scenario_.description = v.IsNull() ? std::string() : text(v, "description", k);
            } else if (key == "controller") {
                controller(v, k);
            } else if (key == "start") {
                start(v, k);
            } else if (key == "sun-speed") {
                scenario_.sunSpeed = wholeNumber(v, "sun-speed", k, kMinSunSpeed, kMaxSunSpeed);
            } else if (key == "acquired") {
                scenario_.acquired = number(v, "acquired", k);
                if (!(scenario_.acquired > 0)) fail(v, k, "'acquired' must be more than 0 (pixels)");
            } else if (key == "expect-failure") {
                scenario_.expectFailure = boolean(v, "expect-failure", k);
            } else if (key == "steps") {
                steps(v, k);
                haveSteps = true;
            }
        });
        if (!haveName) fail(root, "the scenario has no 'name'");
        if (!haveSteps) fail(root, "the scenario has no 'steps' (write 'steps: []' for none)");
        if (options_.controller) scenario_.controller = options_.controller;
        return std::move(scenario_);
    }

private:
    using KeyHandler = std::function<void(const std::string&, const YAML::Node&, const YAML::Node&)>;

    // Place of a node; a node without a place (an empty value) takes the place of its key.
    SourcePos pos(const YAML::Node& n, const YAML::Node& fallback = YAML::Node()) const {
        const YAML::Mark m = n.Mark();
        if (m.is_null() || m.line < 0 || (n.IsNull() && fallback.IsDefined())) {
            if (fallback.IsDefined()) return pos(fallback);
            return {};
        }
        return {m.line + 1, m.column + 1};
    }

    [[noreturn]] void fail(SourcePos p, const std::string& message) const {
        throw ScenarioError(file_, p, message);
    }
    [[noreturn]] void fail(const YAML::Node& n, const std::string& message) const {
        fail(pos(n), message);
    }
    [[noreturn]] void fail(const YAML::Node& n, const YAML::Node& fallback,
                           const std::string& message) const {
        fail(pos(n, fallback), message);
    }

    // Calls handle for each key of map, in the file's order; a key not in allowed, a repeated key
    // or a key that is not a plain name is an error.
    void forEachKey(const YAML::Node& map, std::string_view what,
                    std::initializer_list<std::string_view> allowed, const KeyHandler& handle) {
        std::set<std::string> seen;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const YAML::Node k = it->first;
            if (!k.IsScalar()) fail(k, "a key of " + std::string(what) + " must be a name");
            const std::string& key = k.Scalar();
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                fail(k, "unknown key " + inQuotes(key) + " in " + std::string(what) +
                            "; allowed: " + join(allowed));
            if (!seen.insert(key).second) fail(k, "key " + inQuotes(key) + " given twice");
            const YAML::Node v = it->second;
            handle(key, k, v);
        }
    }

    std::string text(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
        if (v.IsNull()) fail(v, key, inQuotes(what) + " needs a value");
        if (!v.IsScalar())
            fail(v, key, inQuotes(what) + " must be a text, not " + typeName(v));
        return v.Scalar();
    }

    std::string scalar(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
        if (v.IsNull()) fail(v, key, inQuotes(what) + " needs a value");
        if (!v.IsScalar())
            fail(v, key, inQuotes(what) + " must be a value, not " + typeName(v));
        return v.Scalar();
    }

    // A whole number from min to max. `allowed` says what may be written where "from min to max"
    // would not say it well.
    template <std::integral T>
    T wholeNumber(const YAML::Node& v, std::string_view what, const YAML::Node& key, T min, T max,
                  std::string_view allowed = {}) const {
        const std::string s = scalar(v, what, key);
        std::string_view digits = s;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        long long n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
            fail(v, key, inQuotes(what) + " must be a whole number, not " + typeName(v));
        if (n < static_cast<long long>(min) || n > static_cast<long long>(max)) {
            const std::string range = allowed.empty()
                                          ? "from " + std::to_string(min) + " to " + std::to_string(max)
                                          : std::string(allowed);
            fail(v, key, inQuotes(what) + " must be " + range + ", not " + v.Scalar());
        }
        return static_cast<T>(n);
    }

    double number(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
        const std::string s = scalar(v, what, key);
        std::string_view digits = s;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        double x = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), x);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
            !std::isfinite(x))
            fail(v, key, inQuotes(what) + " must be a number, not " + typeName(v));
        return x;
    }

    bool boolean(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
        std::string s = scalar(v, what, key);
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (s == "on" || s == "true" || s == "yes") return true;
        if (s == "off" || s == "false" || s == "no") return false;
        fail(v, key, inQuotes(what) + " must be on or off, not " + typeName(v));
    }

    // A number of sun clicks: "+3", "-2" or 3.
    int sunClicks(const YAML::Node& v, std::string_view what, const YAML::Node& key,
                  bool allowZero) const {
        const std::string allowed = std::string("+N or -N clicks with N from ") + (allowZero ? "0" : "1") +
                                    " to " + std::to_string(kMaxSunClicks) + " (a whole turn)";
        const int n = wholeNumber(v, what, key, -kMaxSunClicks, kMaxSunClicks, allowed);
        if (n == 0 && !allowZero) fail(v, key, inQuotes(what) + " must be " + allowed + ", not " + v.Scalar());
        return n;
    }

    Duration duration(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
        const std::string s = scalar(v, what, key);
        try {
            return parseDuration(s);
        } catch (const std::invalid_argument& e) {
            fail(v, key, inQuotes(what) + ": " + e.what());
        }
    }

    // The column of a scalar's first character of content: past the opening quote, if any.
    SourcePos contentPos(const YAML::Node& v) const {
        SourcePos p = pos(v);
        const YAML::Mark m = v.Mark();
        if (m.pos >= 0 && static_cast<std::size_t>(m.pos) < source_.size() &&
            (source_[m.pos] == '"' || source_[m.pos] == '\''))
            ++p.column;
        return p;
    }

    Condition condition(const YAML::Node& v, std::string_view what, const YAML::Node& key) const {
        const std::string s = text(v, what, key);
        return Condition::parse(s, contentPos(v), file_);
    }

    CloudDrop cloud(const YAML::Node& v, std::string_view what, const YAML::Node& key) {
        if (!v.IsMap()) fail(v, key, inQuotes(what) + " must be a map {x: ..., y: ...}, not " + typeName(v));
        std::optional<double> x, y;
        forEachKey(v, what, {"x", "y"}, [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
            const double limit = k == "x" ? kWindowWidth : kWindowHeight;
            const double n = number(val, k, kn);
            if (n < 0 || n >= limit)
                fail(val, kn, "the cloud's " + k + " must be on the window, from 0 to below " +
                                  std::to_string(static_cast<int>(limit)));
            (k == "x" ? x : y) = n;
        });
        if (!x || !y) fail(v, key, inQuotes(what) + " needs both x and y");
        return {*x, *y};
    }

    void controller(const YAML::Node& v, const YAML::Node& key) {
        const std::string s = text(v, "controller", key);
        scenario_.controllerPos = pos(v, key);
        try {
            if (options_.controller) {
                splitCommandLine(s);  // overridden: only its quoting must be right
                return;
            }
            scenario_.controller = parseControllerCommand(s, baseDir_);
        } catch (const std::invalid_argument& e) {
            fail(scenario_.controllerPos, std::string("controller: ") + e.what());
        }
    }

    void start(const YAML::Node& v, const YAML::Node& key) {
        if (v.IsNull()) return;
        if (!v.IsMap()) fail(v, key, "'start' must be a map of settings, not " + typeName(v));
        StartSettings& s = scenario_.start;
        forEachKey(v, "start", {"speed", "sun", "cloud", "wind"},
                   [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
            if (k == "speed") s.speed = wholeNumber(val, "speed", kn, kMinSpeed, kMaxSpeed);
            else if (k == "sun") s.sunClicks = sunClicks(val, "sun", kn, true);
            else if (k == "cloud") s.cloud = cloud(val, "cloud", kn);
            else if (k == "wind") s.wind = boolean(val, "wind", kn);
        });
    }

    void steps(const YAML::Node& v, const YAML::Node& key) {
        if (!v.IsSequence()) fail(v, key, "'steps' must be a list (write 'steps: []' for none), not " + typeName(v));
        for (const YAML::Node& item : v) scenario_.steps.push_back(step(item, key));
    }

    Step step(const YAML::Node& item, const YAML::Node& stepsKey) {
        if (!item.IsMap() || item.size() == 0)
            fail(item, stepsKey, "a step is a map with one key, e.g. '- delay: 5s', not " + typeName(item));
        auto it = item.begin();
        const YAML::Node k = it->first;
        const YAML::Node v = it->second;
        if (item.size() > 1) {
            const auto second = std::next(it);
            fail(second->first, "a step has exactly one key; this one also has " +
                                    inQuotes(second->first.IsScalar() ? second->first.Scalar() : "?") +
                                    " (indent the step's settings under its key)");
        }
        if (!k.IsScalar()) fail(k, "a step's key must be the step's name");
        const std::string& kind = k.Scalar();
        Step st;
        st.pos = pos(k);
        if (kind == "wait-until" || kind == "expect-for") {
            const bool wait = kind == "wait-until";
            st.kind = wait ? StepKind::WaitUntil : StepKind::ExpectFor;
            const char* length = wait ? "timeout" : "duration";
            if (!v.IsMap())
                fail(v, k, inQuotes(kind) + " must be a map {condition: ..., " + length + ": ...}, not " + typeName(v));
            bool haveLength = false;
            forEachKey(v, kind, {"condition", length},
                       [&](const std::string& key, const YAML::Node& kn, const YAML::Node& val) {
                if (key == "condition") {
                    st.condition = condition(val, "condition", kn);
                } else {
                    st.duration = duration(val, key, kn);
                    haveLength = true;
                }
            });
            if (!st.condition) fail(k, inQuotes(kind) + " needs a condition");
            if (!haveLength) fail(k, inQuotes(kind) + " needs a " + length + ", e.g. " + length + ": 60s");
        } else if (kind == "expect") {
            st.kind = StepKind::Expect;
            st.condition = condition(v, kind, k);
        } else if (kind == "mark") {
            st.kind = StepKind::Mark;
            st.mark = text(v, kind, k);
            if (st.mark.empty()) fail(v, k, "'mark' is empty");
            if (hasControlCharacter(st.mark)) fail(v, k, "'mark' must be one line");
        } else if (kind == "cloud") {
            st.kind = StepKind::Cloud;
            st.cloud = cloud(v, kind, k);
        } else if (kind == "delay") {
            st.kind = StepKind::Delay;
            st.duration = duration(v, kind, k);
        } else if (kind == "wind") {
            st.kind = StepKind::Wind;
            st.wind = boolean(v, kind, k);
        } else if (kind == "click") {
            st.kind = StepKind::Click;
            const std::string target = scalar(v, kind, k);
            const auto t = clickTargetByName(target);
            if (!t) fail(v, k, "cannot click " + inQuotes(target) + "; allowed: " + clickTargetList());
            st.click = *t;
        } else if (kind == "sun") {
            st.kind = StepKind::Sun;
            st.sunClicks = sunClicks(v, kind, k, false);
        } else if (kind == "speed") {
            st.kind = StepKind::Speed;
            st.speed = wholeNumber(v, kind, k, kMinSpeed, kMaxSpeed);
        } else if (kind == "screenshot") {
            st.kind = StepKind::Screenshot;
            st.screenshot = screenshot(v, k);
        } else if (kind == "restart") {
            st.kind = StepKind::Restart;
            const std::string what = scalar(v, kind, k);
            if (what == "controller") st.restart = RestartTarget::Controller;
            else if (what == "bench") st.restart = RestartTarget::Bench;
            else fail(v, k, "cannot restart " + inQuotes(what) + "; allowed: controller, bench");
        } else if (kind == "fault") {
            st.kind = StepKind::Fault;
            st.fault = fault(v, k);
            activeFaults_[static_cast<int>(st.fault.target)] = true;  // a fault already there is replaced
        } else if (kind == "clear-fault") {
            st.kind = StepKind::ClearFault;
            st.clearTarget = faultSelector(v, k);
            bool& active = activeFaults_[static_cast<int>(st.clearTarget)];
            if (!active)
                fail(v, k, "no fault on " + targetText(st.clearTarget) + " is active here, so there is nothing to clear");
            active = false;
        } else if (kind == "clear-faults") {
            st.kind = StepKind::ClearFaults;
            if (scalar(v, kind, k) != "all") fail(v, k, "'clear-faults' takes only 'all' (use clear-fault for one)");
            if (std::none_of(activeFaults_.begin(), activeFaults_.end(), [](bool a) { return a; }))
                fail(v, k, "no fault is active here, so there is nothing to clear");
            activeFaults_.fill(false);
        } else {
            fail(k, "unknown step " + inQuotes(kind) +
                        "; steps are: wait-until, expect-for, expect, mark, cloud, delay, wind, "
                        "click, sun, speed, screenshot, restart, fault, clear-fault, clear-faults");
        }
        return st;
    }

    // The target of a fault or of a clear-fault, from the one key of the four that names it.
    FaultTarget target(const std::string& key, const YAML::Node& val, const YAML::Node& kn) const {
        if (key == "sensor") return sensorTarget(wholeNumber(val, "sensor", kn, 1, 4));
        const std::string name = scalar(val, key, kn);
        if (key == "axis") {
            if (name == "O" || name == "o") return FaultTarget::AxisO;
            if (name == "V" || name == "v") return FaultTarget::AxisV;
            fail(val, kn, "'axis' must be O or V, not " + name);
        }
        if (key == "switch") {
            if (name == "home-o") return FaultTarget::SwitchHomeO;
            if (name == "home-v") return FaultTarget::SwitchHomeV;
            fail(val, kn, "'switch' must be home-o or home-v, not " + name);
        }
        if (name == "frozen") return FaultTarget::LinkFrozen;
        if (name == "deaf") return FaultTarget::LinkDeaf;
        if (name == "late") return FaultTarget::LinkLate;
        fail(val, kn, "'link' must be frozen, deaf or late, not " + name);
    }

    // The key of `map` that names the target: exactly one of sensor, axis, switch, link.
    std::pair<std::string, YAML::Node> targetKey(const YAML::Node& map, const YAML::Node& stepKey,
                                                 std::string_view what) const {
        std::optional<std::pair<std::string, YAML::Node>> found;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const YAML::Node kn = it->first;
            if (!kn.IsScalar()) fail(kn, "a key of " + std::string(what) + " must be a name");
            const std::string& key = kn.Scalar();
            if (key != "sensor" && key != "axis" && key != "switch" && key != "link") continue;
            if (found) fail(kn, inQuotes(what) + " is on one target; this one also names " + inQuotes(key));
            found = {key, kn};
        }
        if (!found) {
            const YAML::Node first = map.size() ? map.begin()->first : stepKey;
            fail(first, "unknown fault" + (map.size() ? " " + inQuotes(first.Scalar()) : std::string()) +
                            ": " + std::string(what) + " names a sensor (1..4), axis (O, V), switch (home-o, "
                            "home-v) or link (frozen, deaf, late)");
        }
        return *found;
    }

    FaultTarget faultSelector(const YAML::Node& v, const YAML::Node& key) {
        if (!v.IsMap())
            fail(v, key, "'clear-fault' must be a map naming the target, e.g. {sensor: 1}, not " + typeName(v));
        const std::string which = targetKey(v, key, "clear-fault").first;
        std::optional<FaultTarget> t;
        forEachKey(v, "clear-fault", {std::string_view(which)}, [&](const std::string& k, const YAML::Node& n, const YAML::Node& val) {
            t = target(k, val, n);
        });
        return *t;
    }

    Fault fault(const YAML::Node& v, const YAML::Node& key) {
        if (!v.IsMap()) fail(v, key, "'fault' must be a map, e.g. {sensor: 1, stuck: 0}, not " + typeName(v));
        const auto named = targetKey(v, key, "fault");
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
            if (effect) fail(kn, "a fault does one thing; this one is already " + inQuotes(*effect));
            effect = k;
            f.kind = kind;
            f.value = value;
        };
        const KeyHandler handle = [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
            if (k == which) {
                f.target = target(k, val, kn);
            } else if (k == "seed") {
                seed = static_cast<std::uint64_t>(wholeNumber(val, k, kn, 0LL, std::numeric_limits<long long>::max()));
                seedKey = kn;
            } else if (k == "cycles") {
                cycles = wholeNumber(val, k, kn, 1, kMaxLateCycles);
                cyclesKey = kn;
            } else if (k == "stuck") {
                const int max = which == "switch" ? 1 : 255;
                setEffect(k, kn, which == "switch" ? FaultKind::SwitchStuck : FaultKind::SensorStuck,
                          wholeNumber(val, k, kn, 0, max));
            } else if (k == "offset") {
                setEffect(k, kn, FaultKind::SensorOffset, numberIn(val, k, kn, -255, 255));
            } else if (k == "scale") {
                setEffect(k, kn, FaultKind::SensorScale, numberIn(val, k, kn, 0, 100));
            } else if (k == "noise") {
                setEffect(k, kn, FaultKind::SensorNoise, numberIn(val, k, kn, 0, 255));
            } else if (k == "slip") {
                setEffect(k, kn, FaultKind::AxisSlip, numberIn(val, k, kn, 0, 1));
            } else if (k == "stall") {
                if (!boolean(val, k, kn)) fail(val, kn, "'stall' can only be true (clear-fault ends a stall)");
                setEffect(k, kn, FaultKind::AxisStall, 1);
            }
        };
        const std::string what = "a " + which + " fault";
        if (which == "sensor") forEachKey(v, what, {"sensor", "stuck", "offset", "scale", "noise", "seed"}, handle);
        else if (which == "axis") forEachKey(v, what, {"axis", "stall", "slip", "seed"}, handle);
        else if (which == "switch") forEachKey(v, what, {"switch", "stuck"}, handle);
        else forEachKey(v, what, {"link", "cycles"}, handle);
        if (which == "link") {
            f.kind = f.target == FaultTarget::LinkFrozen ? FaultKind::LinkFrozen
                     : f.target == FaultTarget::LinkDeaf ? FaultKind::LinkDeaf
                                                         : FaultKind::LinkLate;
            if (f.kind == FaultKind::LinkLate && !cycles) fail(targetNode, "'link: late' needs cycles, e.g. cycles: 5");
            if (f.kind != FaultKind::LinkLate && cycles) fail(cyclesKey, "only 'link: late' takes cycles");
            if (cycles) f.value = *cycles;
            return f;
        }
        if (!effect) {
            const char* choices = which == "sensor" ? "stuck, offset, scale or noise"
                                  : which == "axis" ? "stall or slip"
                                                    : "stuck";
            fail(targetNode, "the fault on " + targetText(f.target) + " needs what goes wrong: " + choices);
        }
        if (seed && f.kind != FaultKind::SensorNoise && f.kind != FaultKind::AxisSlip)
            fail(seedKey, "only noise and slip take a seed");
        f.seed = seed.value_or(0);
        return f;
    }

    double numberIn(const YAML::Node& v, std::string_view what, const YAML::Node& key, double min, double max) const {
        const double x = number(v, what, key);
        if (x < min || x > max)
            fail(v, key, inQuotes(what) + " must be from " + numberText(min) + " to " + numberText(max) + ", not " +
                             v.Scalar());
        return x;
    }

    static std::string numberText(double v) {
        char buf[32];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, end);
    }

    ScreenshotStep screenshot(const YAML::Node& v, const YAML::Node& key) {
        if (!v.IsMap()) fail(v, key, "'screenshot' must be a map {save-to: ..., ...}, not " + typeName(v));
        ScreenshotStep s;
        bool haveSaveTo = false;
        forEachKey(v, "screenshot", {"save-to", "compare-with", "tolerance", "max-pixels"},
                   [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
            if (k == "save-to") {
                s.saveTo = saveTo(val, kn);
                haveSaveTo = true;
            } else if (k == "compare-with") {
                s.compareWithText = text(val, k, kn);
                if (s.compareWithText.empty()) fail(val, kn, "'compare-with' is empty");
                s.compareWith = (baseDir_ / s.compareWithText).lexically_normal();
            } else if (k == "tolerance") {
                s.tolerance = wholeNumber(val, k, kn, 0, 255);
            } else if (k == "max-pixels") {
                s.maxPixels = wholeNumber(val, k, kn, 0, std::numeric_limits<int>::max());
            }
        });
        if (!haveSaveTo) fail(key, "'screenshot' needs save-to, e.g. save-to: end.png");
        return s;
    }

    // A file name inside the run's output directory: relative, never climbing out of it.
    std::string saveTo(const YAML::Node& v, const YAML::Node& key) const {
        const std::string s = text(v, "save-to", key);
        const fs::path p(s);
        if (s.empty()) fail(v, key, "'save-to' is empty");
        if (p.is_absolute())
            fail(v, key, "'save-to' must be relative to the run's output directory, not " + s);
        const fs::path normal = p.lexically_normal();
        if (!normal.empty() && *normal.begin() == "..")
            fail(v, key, "'save-to' must stay inside the run's output directory, not " + s);
        if (normal.extension() != ".png")
            fail(v, key, "'save-to' must name a .png file, not " + s);
        return normal.string();
    }

    std::string_view source_;
    std::string file_;
    const LoadOptions& options_;
    fs::path baseDir_;
    Scenario scenario_;
    // The targets with a fault on them after the steps read so far, in the steps' order.
    std::array<bool, kFaultTargetCount> activeFaults_{};
};

}  // namespace

Scenario loadScenarioText(std::string_view yaml, const fs::path& pretendFile,
                          const LoadOptions& options) {
    const std::string file = pretendFile.string();
    std::vector<YAML::Node> documents;
    try {
        documents = YAML::LoadAll(std::string(yaml));
    } catch (const YAML::ParserException& e) {
        const SourcePos p = e.mark.is_null() ? SourcePos{} : SourcePos{e.mark.line + 1, e.mark.column + 1};
        throw ScenarioError(file, p, "not valid YAML: " + e.msg);
    } catch (const YAML::Exception& e) {
        throw ScenarioError(file, std::string("not valid YAML: ") + e.what());
    }
    if (documents.empty()) throw ScenarioError(file, "the file has no scenario in it");
    if (documents.size() > 1) {
        const YAML::Mark m = documents[1].Mark();
        throw ScenarioError(file, m.is_null() ? SourcePos{} : SourcePos{m.line + 1, m.column + 1},
                            "a scenario file holds one scenario; this is a second YAML document");
    }
    try {
        return Loader(yaml, pretendFile, options).run(documents.front());
    } catch (const YAML::Exception& e) {  // only on a node shape the checks above did not foresee
        throw ScenarioError(file, std::string("cannot read the scenario: ") + e.what());
    }
}

Scenario loadScenario(const fs::path& file, const LoadOptions& options) {
    const std::string name = file.string();
    std::error_code ec;
    if (!fs::exists(file, ec)) throw ScenarioError(name, "no such file");
    if (!fs::is_regular_file(file, ec)) throw ScenarioError(name, "not a regular file");
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) throw ScenarioError(name, "cannot read the file: " + ec.message());
    if (size > kMaxScenarioFileBytes)
        throw ScenarioError(name, "too large for a scenario file (over 1 MiB)");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in) throw ScenarioError(name, "cannot read the file");
    return loadScenarioText(content.str(), file, options);
}

}  // namespace tb::run
