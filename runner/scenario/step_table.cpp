/*
 * Turns the YAML value under a step's name into a Step, and a Step back into the text used in
 * messages. Both directions go through one constant table: a name finds its row by search, a kind
 * by its position. A row's reader fills the fields its kind uses and refuses a bad value through
 * values.fail; the code after such a call relies on it not returning. The fault readers also share
 * the record of active faults in StepReading, so steps must be read in the order they will run.
 */
#include "runner/scenario/step_table.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "runner/scenario/fault_loader.h"
#include "runner/text/text.h"

namespace tb::run {

namespace fs = std::filesystem;

namespace {

// Works inside a reader because st.kind is set before the reader is called.
std::string nameOf(const Step& st) { return std::string(stepKindName(st.kind)); }

// wait-until and expect-for: a condition, and how long it may take or must hold.
void readTimedCondition(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st,
                        const char* length) {
    // Shared by the two steps whose value is a map; the length argument is both the key to accept
    // and the word used in the messages, timeout for one and duration for the other.
    const std::string name = nameOf(st);
    if (!v.IsMap())
        r.values.fail(v, key, inQuotes(name) + " must be a map {condition: ..., " + length + ": ...}, not " +
                                  typeName(v));
    // A key that is there but has a wrong value is named once, not also as missing.
    bool haveCondition = false, haveLength = false;
    const bool keysRight = r.values.forEachKey(v, name, {"condition", length},
                        [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
        if (k == "condition") {
            haveCondition = true;
            st.condition = r.values.condition(val, "condition", kn);
        } else {
            // Only two keys are accepted, so what is not the condition is the length, and k still
            // holds its name for messages.
            haveLength = true;
            st.duration = r.values.duration(val, k, kn);
        }
    }, &r.mistakes);
    if (!keysRight) return;  // a wrong key may be the one missing
    if (!haveCondition) r.values.fail(key, inQuotes(name) + " needs a condition");
    if (!haveLength) r.values.fail(key, inQuotes(name) + " needs a " + length + ", e.g. " + length + ": 60s");
}

void readWaitUntil(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    readTimedCondition(r, v, key, st, "timeout");
}
void readExpectFor(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    readTimedCondition(r, v, key, st, "duration");
}
// Here the value is the condition itself, not a map, since the check has no length.
void readExpect(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    st.condition = r.values.condition(v, nameOf(st), key);
}
void readMark(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    st.mark = r.values.line(v, nameOf(st), key);
}
void readCloud(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    st.cloud = readCloudDrop(r.values, v, nameOf(st), key);
}
// Uses the same duration field as the timed conditions, which is why the sum of simulated time can
// treat the three kinds alike.
void readDelay(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    st.duration = r.values.duration(v, nameOf(st), key);
}
void readWind(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    st.wind = r.values.boolean(v, nameOf(st), key);
}
void readClick(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    const std::string target = r.values.scalar(v, nameOf(st), key);
    const auto t = clickTargetByName(target);
    // The dereference below needs this refusal first: an unknown name leaves t empty.
    if (!t) r.values.fail(v, key, "cannot click " + inQuotes(target) + "; allowed: " + clickTargetList());
    st.click = *t;
}
// The last argument refuses 0 clicks, which as a step would turn nothing.
void readSun(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    st.sunClicks = readSunClicks(r.values, v, nameOf(st), key, false);
}
void readSpeed(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    st.speed = r.values.wholeNumber(v, nameOf(st), key, kMinSpeed, kMaxSpeed);
}

// A file name inside the run's output directory: relative, never climbing out of it.
std::string readSaveTo(const YamlValues& values, const YAML::Node& v, const YAML::Node& key) {
    const std::string s = values.text(v, "save-to", key);
    const fs::path p(s);
    if (s.empty()) values.fail(v, key, "'save-to' is empty");
    if (p.is_absolute()) values.fail(v, key, "'save-to' must be relative to the run's output directory, not " + s);
    // Resolves the dots in the text alone, without looking at the disk. "a/../end.png" becomes
    // "end.png", while "a/../../end.png" becomes "../end.png", so a path that climbs out shows it
    // in its first element.
    const fs::path normal = p.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..")
        values.fail(v, key, "'save-to' must stay inside the run's output directory, not " + s);
    // The comparison is exact: "end.PNG" is refused, and so is a bare ".png", which counts as a
    // name without an extension.
    if (normal.extension() != ".png") values.fail(v, key, "'save-to' must name a .png file, not " + s);
    // The normalized form is kept, so later uses see the path that was checked.
    return normal.string();
}

void readScreenshot(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    if (!v.IsMap()) r.values.fail(v, key, "'screenshot' must be a map {save-to: ..., ...}, not " + typeName(v));
    ScreenshotStep& s = st.screenshot;
    bool haveSaveTo = false;
    const bool keysRight = r.values.forEachKey(v, "screenshot", {"save-to", "compare-with", "tolerance", "max-pixels"},
                        [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
        if (k == "save-to") {
            haveSaveTo = true;
            // The one required key; the others keep the defaults of ScreenshotStep when absent.
            s.saveTo = readSaveTo(r.values, val, kn);
        } else if (k == "compare-with") {
            s.compareWithText = r.values.text(val, k, kn);
            if (s.compareWithText.empty()) r.values.fail(val, kn, "'compare-with' is empty");
            // Relative to the scenario file, unlike save-to: with the file in "scenarios",
            // "../ref/end.png" gives "ref/end.png". An absolute path replaces the directory. The
            // text as written is kept beside it for describing the step.
            s.compareWith = (r.baseDir / s.compareWithText).lexically_normal();
        } else if (k == "tolerance") {
            s.tolerance = r.values.wholeNumber(val, k, kn, 0, 255);
        } else if (k == "max-pixels") {
            s.maxPixels = r.values.wholeNumber(val, k, kn, 0, std::numeric_limits<int>::max());
        }
    }, &r.mistakes);
    // A missing save-to is reported only when the keys were right, since a misspelt one would
    // otherwise be named twice.
    if (keysRight && !haveSaveTo) r.values.fail(key, "'screenshot' needs save-to, e.g. save-to: end.png");
}

void readRestart(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    const std::string what = r.values.scalar(v, nameOf(st), key);
    if (what == "controller") st.restart = RestartTarget::Controller;
    else if (what == "bench") st.restart = RestartTarget::Bench;
    else r.values.fail(v, key, "cannot restart " + inQuotes(what) + "; allowed: controller, bench");
}

void readFaultStep(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    st.fault = readFault(r.values, v, key);
    // The target's enum value is the index into activeFaults.
    r.activeFaults[static_cast<int>(st.fault.target)] = true;  // a fault already there is replaced
}

void readClearFault(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    st.clearTarget = readFaultTarget(r.values, v, key);
    // A reference, so that setting it to false below updates the shared record; a second
    // clear-fault on the same target, with no fault between, is then refused.
    bool& active = r.activeFaults[static_cast<int>(st.clearTarget)];
    // Once a fault step was wrong, the record may lack a fault the author did write, so this check
    // is skipped rather than reporting a mistake that follows from the first.
    if (!active && r.faultsKnown)
        r.values.fail(v, key, "no fault on " + targetText(st.clearTarget) +
                                  " is active here, so there is nothing to clear");
    active = false;
}

void readClearFaults(StepReading& r, const YAML::Node& v, const YAML::Node& key, Step& st) {
    if (r.values.scalar(v, nameOf(st), key) != "all")
        r.values.fail(v, key, "'clear-faults' takes only 'all' (use clear-fault for one)");
    // Needs at least one active fault, whatever its target, and is skipped like the check in
    // clear-fault when the record is uncertain.
    if (r.faultsKnown && std::none_of(r.activeFaults.begin(), r.activeFaults.end(), [](bool a) { return a; }))
        r.values.fail(v, key, "no fault is active here, so there is nothing to clear");
    r.activeFaults.fill(false);
}

// Gives empty text for a step without a condition, so describing it never dereferences an unset
// one.
std::string conditionText(const Step& st) { return st.condition ? inQuotes(st.condition->text()) : ""; }

// Rows are found by using the kind as an index, so their order must be that of StepKind. Each
// description starts with its own space because describe joins it straight to the name.
constexpr StepRow kSteps[] = {
    {StepKind::WaitUntil, "wait-until", readWaitUntil,
     [](const Step& st) { return " " + conditionText(st) + " (timeout " + st.duration.text() + ")"; }},
    {StepKind::ExpectFor, "expect-for", readExpectFor,
     [](const Step& st) { return " " + conditionText(st) + " (for " + st.duration.text() + ")"; }},
    {StepKind::Expect, "expect", readExpect, [](const Step& st) { return " " + conditionText(st); }},
    {StepKind::Mark, "mark", readMark, [](const Step& st) { return " " + inQuotes(st.mark); }},
    {StepKind::Cloud, "cloud", readCloud,
     [](const Step& st) { return " " + cloudDropText(st.cloud); }},
    {StepKind::Delay, "delay", readDelay, [](const Step& st) { return " " + st.duration.text(); }},
    {StepKind::Wind, "wind", readWind, [](const Step& st) { return std::string(st.wind ? " on" : " off"); }},
    {StepKind::Click, "click", readClick,
     [](const Step& st) { return " " + std::string(clickTargetName(st.click)); }},
    {StepKind::Sun, "sun", readSun,
     [](const Step& st) { return (st.sunClicks > 0 ? " +" : " ") + std::to_string(st.sunClicks); }},
    {StepKind::Speed, "speed", readSpeed, [](const Step& st) { return " " + std::to_string(st.speed); }},
    {StepKind::Screenshot, "screenshot", readScreenshot,
     [](const Step& st) {
         // Shows the reference as the file wrote it, not resolved; tolerance and max-pixels are
         // left out.
         std::string s = " " + st.screenshot.saveTo;
         if (!st.screenshot.compareWithText.empty()) s += " (compare with " + st.screenshot.compareWithText + ")";
         return s;
     }},
    {StepKind::Restart, "restart", readRestart,
     [](const Step& st) { return std::string(st.restart == RestartTarget::Bench ? " bench" : " controller"); }},
    {StepKind::Fault, "fault", readFaultStep, [](const Step& st) { return " " + faultText(st.fault); }},
    {StepKind::ClearFault, "clear-fault", readClearFault,
     [](const Step& st) { return " " + targetText(st.clearTarget); }},
    {StepKind::ClearFaults, "clear-faults", readClearFaults, [](const Step&) { return std::string(" all"); }},
};

static_assert(std::size(kSteps) == kStepKindCount, "every kind of step has a row");
// The count alone would miss two swapped rows, which would give each of those steps the other's
// name and description. The lambda runs at compile time and compares each row's kind with its
// position.
static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(kSteps); ++i)
            if (kSteps[i].kind != static_cast<StepKind>(i)) return false;
        return true;
    }(),
    "the rows are in the order of StepKind");

}  // namespace

// Matches the whole name, case included. The pointer leads into the constant table, so it stays
// valid and must not be freed.
const StepRow* stepRowByName(std::string_view name) {
    const auto it = std::find_if(std::begin(kSteps), std::end(kSteps), [&](const StepRow& row) { return row.name == name; });
    return it == std::end(kSteps) ? nullptr : &*it;
}

std::string stepNameList() {
    std::string s;
    for (const StepRow& row : kSteps) {
        if (!s.empty()) s += ", ";
        s += row.name;
    }
    return s;
}

// A value outside the table gives "?" instead of reading past its end; the views returned point to
// constant text and can be kept.
std::string_view stepKindName(StepKind k) {
    const auto i = static_cast<std::size_t>(k);
    return i < std::size(kSteps) ? kSteps[i].name : "?";
}

// Joins the row's name and description: 3 sun clicks read "sun +3", and -2 read "sun -2".
std::string describe(const Step& step) {
    const auto i = static_cast<std::size_t>(step.kind);
    if (i >= std::size(kSteps)) return "?";
    return std::string(kSteps[i].name) + kSteps[i].describe(step);
}

int readSunClicks(const YamlValues& values, const YAML::Node& v, std::string_view what, const YAML::Node& key,
                  bool allowZero) {
    // One wording serves both refusals, out of range and zero.
    const std::string allowed = std::string("+N or -N clicks with N from ") + (allowZero ? "0" : "1") + " to " +
                                std::to_string(kMaxSunClicks) + " (a whole turn)";
    // The range runs through 0, which cannot be cut out of its middle, so 0 is refused separately
    // below where it is not allowed.
    const int n = values.wholeNumber(v, what, key, -kMaxSunClicks, kMaxSunClicks, allowed);
    if (n == 0 && !allowZero) values.fail(v, key, inQuotes(what) + " must be " + allowed + ", not " + v.Scalar());
    return n;
}

CloudDrop readCloudDrop(const YamlValues& values, const YAML::Node& v, std::string_view what,
                        const YAML::Node& key) {
    if (!v.IsMap())
        values.fail(v, key, inQuotes(what) + " must be a map {x: ..., y: ...} or {over: sun}, not " + typeName(v));
    // The presence of over picks the form, and with it the accepted keys: x beside over is
    // refused, and so is dx without it. Looking the key up on a const node does not add it.
    if (v["over"]) {
        // Relative to the sun: an offset, in pixels, that may point anywhere.
        CloudDrop drop{0, 0, true};
        values.forEachKey(v, what, {"over", "dx", "dy"},
                          [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
            if (k == "over") {
                if (values.scalar(val, k, kn) != "sun")
                    values.fail(val, kn, "the cloud can be dropped only over the sun: over: sun");
            } else {
                const double limit = k == "dx" ? kWindowWidth : kWindowHeight;
                const double n = values.number(val, k, kn);
                // Both ends are excluded: if the limit were 800, -799 and 799 would pass and 800
                // would not. Negative offsets are fine here, unlike the window positions below.
                if (n <= -limit || n >= limit)
                    values.fail(val, kn, "the cloud's " + k + " must lie within the window's size, below " +
                                             std::to_string(static_cast<int>(limit)) + " either way");
                (k == "dx" ? drop.x : drop.y) = n;
            }
        });
        return drop;
    }
    // Optional, because 0 is a valid position and could not mark a missing key.
    std::optional<double> x, y;
    values.forEachKey(v, what, {"x", "y"}, [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
        const double limit = k == "x" ? kWindowWidth : kWindowHeight;
        const double n = values.number(val, k, kn);
        // 0 is on the window but the limit is not: with a width of 800, the last whole x is 799.
        if (n < 0 || n >= limit)
            values.fail(val, kn, "the cloud's " + k + " must be on the window, from 0 to below " +
                                     std::to_string(static_cast<int>(limit)));
        (k == "x" ? x : y) = n;
    });
    if (!x || !y) values.fail(v, key, inQuotes(what) + " needs both x and y, or over: sun");
    return {*x, *y};
}

// Writes the drop in the form readCloudDrop accepts. Offsets of 0 are left out, since a missing dx
// or dy reads as 0; with both at 0 the text is just {over: sun}.
std::string cloudDropText(const CloudDrop& drop) {
    if (!drop.overSun) return "{x: " + numberText(drop.x) + ", y: " + numberText(drop.y) + "}";
    std::string s = "{over: sun";
    if (drop.x != 0) s += ", dx: " + numberText(drop.x);
    if (drop.y != 0) s += ", dy: " + numberText(drop.y);
    return s + "}";
}

}  // namespace tb::run
