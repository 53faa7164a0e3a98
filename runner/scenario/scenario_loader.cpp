#include "runner/scenario/scenario_loader.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "runner/scenario/fault_loader.h"
#include "runner/scenario/scenario_error.h"
#include "runner/scenario/yaml_values.h"

namespace tb::run {

namespace fs = std::filesystem;

namespace {

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// Checks one scenario document and builds the Scenario from it.
class Loader {
public:
    Loader(std::string_view source, const fs::path& file, const LoadOptions& options)
        : values_(source, file.string()), options_(options) {
        scenario_.file = file;
        std::error_code ec;
        const fs::path absolute = fs::absolute(file, ec);
        baseDir_ = (ec ? file : absolute).parent_path();
    }

    Scenario run(const YAML::Node& root) {
        if (root.IsNull()) values_.fail(root, "the file has no scenario in it");
        if (!root.IsMap()) values_.fail(root, "a scenario is a map of keys (name, steps, ...), not " + typeName(root));

        bool haveName = false, haveSteps = false;
        values_.forEachKey(root, "scenario", {"name", "description", "controller", "start", "sun-speed",
                                      "acquired", "expect-failure", "steps"},
                   [&](const std::string& key, const YAML::Node& k, const YAML::Node& v) {
            if (key == "name") {
                scenario_.name = values_.line(v, "name", k);
                haveName = true;
            } else if (key == "description") {
                scenario_.description = v.IsNull() ? std::string() : values_.text(v, "description", k);
            } else if (key == "controller") {
                controller(v, k);
            } else if (key == "start") {
                start(v, k);
            } else if (key == "sun-speed") {
                scenario_.sunSpeed = values_.wholeNumber(v, "sun-speed", k, kMinSunSpeed, kMaxSunSpeed);
            } else if (key == "acquired") {
                scenario_.acquired = values_.number(v, "acquired", k);
                if (!(scenario_.acquired > 0)) values_.fail(v, k, "'acquired' must be more than 0 (pixels)");
            } else if (key == "expect-failure") {
                scenario_.expectFailure = values_.boolean(v, "expect-failure", k);
            } else if (key == "steps") {
                steps(v, k);
                haveSteps = true;
            }
        });
        if (!haveName) values_.fail(root, "the scenario has no 'name'");
        if (!haveSteps) values_.fail(root, "the scenario has no 'steps' (write 'steps: []' for none)");
        if (options_.controller) scenario_.controller = options_.controller;
        return std::move(scenario_);
    }

private:
    // A number of sun clicks: "+3", "-2" or 3.
    int sunClicks(const YAML::Node& v, std::string_view what, const YAML::Node& key,
                  bool allowZero) const {
        const std::string allowed = std::string("+N or -N clicks with N from ") + (allowZero ? "0" : "1") +
                                    " to " + std::to_string(kMaxSunClicks) + " (a whole turn)";
        const int n = values_.wholeNumber(v, what, key, -kMaxSunClicks, kMaxSunClicks, allowed);
        if (n == 0 && !allowZero) values_.fail(v, key, inQuotes(what) + " must be " + allowed + ", not " + v.Scalar());
        return n;
    }

    CloudDrop cloud(const YAML::Node& v, std::string_view what, const YAML::Node& key) {
        if (!v.IsMap()) values_.fail(v, key, inQuotes(what) + " must be a map {x: ..., y: ...}, not " + typeName(v));
        std::optional<double> x, y;
        values_.forEachKey(v, what, {"x", "y"}, [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
            const double limit = k == "x" ? kWindowWidth : kWindowHeight;
            const double n = values_.number(val, k, kn);
            if (n < 0 || n >= limit)
                values_.fail(val, kn, "the cloud's " + k + " must be on the window, from 0 to below " +
                                  std::to_string(static_cast<int>(limit)));
            (k == "x" ? x : y) = n;
        });
        if (!x || !y) values_.fail(v, key, inQuotes(what) + " needs both x and y");
        return {*x, *y};
    }

    void controller(const YAML::Node& v, const YAML::Node& key) {
        const std::string s = values_.text(v, "controller", key);
        scenario_.controllerPos = values_.pos(v, key);
        try {
            if (options_.controller) {
                splitCommandLine(s);  // overridden: only its quoting must be right
                return;
            }
            scenario_.controller = parseControllerCommand(s, baseDir_);
        } catch (const std::invalid_argument& e) {
            values_.fail(scenario_.controllerPos, std::string("controller: ") + e.what());
        }
    }

    void start(const YAML::Node& v, const YAML::Node& key) {
        if (v.IsNull()) return;
        if (!v.IsMap()) values_.fail(v, key, "'start' must be a map of settings, not " + typeName(v));
        StartSettings& s = scenario_.start;
        values_.forEachKey(v, "start", {"speed", "sun", "cloud", "wind"},
                   [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
            if (k == "speed") s.speed = values_.wholeNumber(val, "speed", kn, kMinSpeed, kMaxSpeed);
            else if (k == "sun") s.sunClicks = sunClicks(val, "sun", kn, true);
            else if (k == "cloud") s.cloud = cloud(val, "cloud", kn);
            else if (k == "wind") s.wind = values_.boolean(val, "wind", kn);
        });
    }

    void steps(const YAML::Node& v, const YAML::Node& key) {
        if (!v.IsSequence()) values_.fail(v, key, "'steps' must be a list (write 'steps: []' for none), not " + typeName(v));
        for (const YAML::Node& item : v) scenario_.steps.push_back(step(item, key));
    }

    Step step(const YAML::Node& item, const YAML::Node& stepsKey) {
        if (!item.IsMap() || item.size() == 0)
            values_.fail(item, stepsKey, "a step is a map with one key, e.g. '- delay: 5s', not " + typeName(item));
        auto it = item.begin();
        const YAML::Node k = it->first;
        const YAML::Node v = it->second;
        if (item.size() > 1) {
            const auto second = std::next(it);
            values_.fail(second->first, "a step has exactly one key; this one also has " +
                                    inQuotes(second->first.IsScalar() ? second->first.Scalar() : "?") +
                                    " (indent the step's settings under its key)");
        }
        if (!k.IsScalar()) values_.fail(k, "a step's key must be the step's name");
        const std::string& kind = k.Scalar();
        Step st;
        st.pos = values_.pos(k);
        if (kind == "wait-until" || kind == "expect-for") {
            const bool wait = kind == "wait-until";
            st.kind = wait ? StepKind::WaitUntil : StepKind::ExpectFor;
            const char* length = wait ? "timeout" : "duration";
            if (!v.IsMap())
                values_.fail(v, k, inQuotes(kind) + " must be a map {condition: ..., " + length + ": ...}, not " + typeName(v));
            bool haveLength = false;
            values_.forEachKey(v, kind, {"condition", length},
                       [&](const std::string& key, const YAML::Node& kn, const YAML::Node& val) {
                if (key == "condition") {
                    st.condition = values_.condition(val, "condition", kn);
                } else {
                    st.duration = values_.duration(val, key, kn);
                    haveLength = true;
                }
            });
            if (!st.condition) values_.fail(k, inQuotes(kind) + " needs a condition");
            if (!haveLength) values_.fail(k, inQuotes(kind) + " needs a " + length + ", e.g. " + length + ": 60s");
        } else if (kind == "expect") {
            st.kind = StepKind::Expect;
            st.condition = values_.condition(v, kind, k);
        } else if (kind == "mark") {
            st.kind = StepKind::Mark;
            st.mark = values_.line(v, kind, k);
        } else if (kind == "cloud") {
            st.kind = StepKind::Cloud;
            st.cloud = cloud(v, kind, k);
        } else if (kind == "delay") {
            st.kind = StepKind::Delay;
            st.duration = values_.duration(v, kind, k);
        } else if (kind == "wind") {
            st.kind = StepKind::Wind;
            st.wind = values_.boolean(v, kind, k);
        } else if (kind == "click") {
            st.kind = StepKind::Click;
            const std::string target = values_.scalar(v, kind, k);
            const auto t = clickTargetByName(target);
            if (!t) values_.fail(v, k, "cannot click " + inQuotes(target) + "; allowed: " + clickTargetList());
            st.click = *t;
        } else if (kind == "sun") {
            st.kind = StepKind::Sun;
            st.sunClicks = sunClicks(v, kind, k, false);
        } else if (kind == "speed") {
            st.kind = StepKind::Speed;
            st.speed = values_.wholeNumber(v, kind, k, kMinSpeed, kMaxSpeed);
        } else if (kind == "screenshot") {
            st.kind = StepKind::Screenshot;
            st.screenshot = screenshot(v, k);
        } else if (kind == "restart") {
            st.kind = StepKind::Restart;
            const std::string what = values_.scalar(v, kind, k);
            if (what == "controller") st.restart = RestartTarget::Controller;
            else if (what == "bench") st.restart = RestartTarget::Bench;
            else values_.fail(v, k, "cannot restart " + inQuotes(what) + "; allowed: controller, bench");
        } else if (kind == "fault") {
            st.kind = StepKind::Fault;
            st.fault = readFault(values_, v, k);
            activeFaults_[static_cast<int>(st.fault.target)] = true;  // a fault already there is replaced
        } else if (kind == "clear-fault") {
            st.kind = StepKind::ClearFault;
            st.clearTarget = readFaultTarget(values_, v, k);
            bool& active = activeFaults_[static_cast<int>(st.clearTarget)];
            if (!active)
                values_.fail(v, k, "no fault on " + targetText(st.clearTarget) + " is active here, so there is nothing to clear");
            active = false;
        } else if (kind == "clear-faults") {
            st.kind = StepKind::ClearFaults;
            if (values_.scalar(v, kind, k) != "all") values_.fail(v, k, "'clear-faults' takes only 'all' (use clear-fault for one)");
            if (std::none_of(activeFaults_.begin(), activeFaults_.end(), [](bool a) { return a; }))
                values_.fail(v, k, "no fault is active here, so there is nothing to clear");
            activeFaults_.fill(false);
        } else {
            values_.fail(k, "unknown step " + inQuotes(kind) +
                        "; steps are: wait-until, expect-for, expect, mark, cloud, delay, wind, "
                        "click, sun, speed, screenshot, restart, fault, clear-fault, clear-faults");
        }
        return st;
    }

    ScreenshotStep screenshot(const YAML::Node& v, const YAML::Node& key) {
        if (!v.IsMap()) values_.fail(v, key, "'screenshot' must be a map {save-to: ..., ...}, not " + typeName(v));
        ScreenshotStep s;
        bool haveSaveTo = false;
        values_.forEachKey(v, "screenshot", {"save-to", "compare-with", "tolerance", "max-pixels"},
                   [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
            if (k == "save-to") {
                s.saveTo = saveTo(val, kn);
                haveSaveTo = true;
            } else if (k == "compare-with") {
                s.compareWithText = values_.text(val, k, kn);
                if (s.compareWithText.empty()) values_.fail(val, kn, "'compare-with' is empty");
                s.compareWith = (baseDir_ / s.compareWithText).lexically_normal();
            } else if (k == "tolerance") {
                s.tolerance = values_.wholeNumber(val, k, kn, 0, 255);
            } else if (k == "max-pixels") {
                s.maxPixels = values_.wholeNumber(val, k, kn, 0, std::numeric_limits<int>::max());
            }
        });
        if (!haveSaveTo) values_.fail(key, "'screenshot' needs save-to, e.g. save-to: end.png");
        return s;
    }

    // A file name inside the run's output directory: relative, never climbing out of it.
    std::string saveTo(const YAML::Node& v, const YAML::Node& key) const {
        const std::string s = values_.text(v, "save-to", key);
        const fs::path p(s);
        if (s.empty()) values_.fail(v, key, "'save-to' is empty");
        if (p.is_absolute())
            values_.fail(v, key, "'save-to' must be relative to the run's output directory, not " + s);
        const fs::path normal = p.lexically_normal();
        if (!normal.empty() && *normal.begin() == "..")
            values_.fail(v, key, "'save-to' must stay inside the run's output directory, not " + s);
        if (normal.extension() != ".png")
            values_.fail(v, key, "'save-to' must name a .png file, not " + s);
        return normal.string();
    }

    YamlValues values_;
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
