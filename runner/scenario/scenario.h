#pragma once
// A scenario as loaded from its file: what to set up, which controller to run, and the steps to
// apply between cycles. Every value here has been checked by the loader.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/scenario/command_line.h"
#include "runner/scenario/condition.h"
#include "runner/scenario/link_kind.h"
#include "runner/scenario/duration.h"
#include "runner/scenario/run_clock.h"
#include "runner/faults/fault.h"
#include "runner/scenario/source_pos.h"
#include "runner/scenario/tolerance.h"
#include "ui/window_limits.h"

namespace tb::run {

// The buttons and toggles a step may click, by the names of the window's elements.
enum class ClickTarget { Chk0, Chk1, Chk2, Chk3, Ck2, Ck3, SunPlus, SunMinus };
std::string_view clickTargetName(ClickTarget t);        // "Chk(1)", "SunPlus", ...
std::optional<ClickTarget> clickTargetByName(std::string_view name);
// "Chk(0), Chk(1), ..., SunMinus", for messages.
std::string clickTargetList();

// Where the cloud's handle is dropped, in window pixels: at (x, y), or over the sun, at the
// point nearest to the sun's centre moved by (x, y) at which the cloud hides the sun.
struct CloudDrop {
    double x = 0, y = 0;
    bool overSun = false;
    friend bool operator==(const CloudDrop&, const CloudDrop&) = default;
};
// As a scenario writes it: "{x: 200, y: 100}", "{over: sun, dx: 10}".
std::string cloudDropText(const CloudDrop&);

// A cloud drop lies on the window's client area (kWindowWidth x kWindowHeight) and a speed in
// the speed control's range (kMinSpeed to kMaxSpeed): see ui/window_limits.h.
inline constexpr int kMinSunSpeed = 1, kMaxSunSpeed = 20;   // time-lapse of the sun's timer
inline constexpr int kMaxSunClicks = 60;                    // 60 clicks make a whole turn
inline constexpr int kMaxLateCycles = 100000;               // a late link's delay, in cycles
// The error below which the sun counts as acquired, px, where the scenario does not say.
inline constexpr double kDefaultAcquired = 10;

// Applied after the bench's prologue, before the controller starts; unset means "as the bench
// starts".
struct StartSettings {
    std::optional<int> speed;
    int sunClicks = 0;  // > 0: clicks of "+", < 0: clicks of "-"
    std::optional<CloudDrop> cloud;
    std::optional<bool> wind;
};

enum class StepKind {
    WaitUntil, ExpectFor, Expect, Mark, Cloud, Delay, Wind, Click, Sun, Speed, Screenshot, Restart,
    Fault, ClearFault, ClearFaults,
    Count  // not a kind: how many there are, so that the step table is checked to have them all
};
inline constexpr int kStepKindCount = static_cast<int>(StepKind::Count);
std::string_view stepKindName(StepKind k);  // as written in the file: "wait-until", ...

// What a restart step restarts: the controller is killed and started again; the bench starts
// afresh under the running controller, as when a user closes and reopens it.
enum class RestartTarget { Controller, Bench };

struct ScreenshotStep {
    std::string saveTo;                 // relative to the run's output directory, never leaving it
    std::filesystem::path compareWith;  // resolved against the scenario's directory; empty: none
    std::string compareWithText;        // as written, for messages
    int tolerance = 0;                  // per channel, 0..255
    int maxPixels = 0;                  // pixels allowed to differ beyond the tolerance
};

// One step. Only the fields of its kind are meaningful.
struct Step {
    StepKind kind = StepKind::Mark;
    SourcePos pos;                   // of the step's key in the file
    std::optional<Condition> condition;  // WaitUntil, ExpectFor, Expect
    Duration duration;               // WaitUntil: timeout; ExpectFor: duration; Delay
    std::string mark;                // Mark
    CloudDrop cloud;                 // Cloud
    bool wind = false;               // Wind
    ClickTarget click = ClickTarget::Chk0;  // Click
    int sunClicks = 0;               // Sun: > 0 "+", < 0 "-", never 0
    int speed = 0;                   // Speed
    ScreenshotStep screenshot;       // Screenshot
    RestartTarget restart = RestartTarget::Controller;  // Restart
    Fault fault;                     // Fault
    FaultTarget clearTarget = FaultTarget::Sensor1;  // ClearFault
};

// For messages when a step fails, e.g.: wait-until "error < 10" (timeout 90s)
std::string describe(const Step& step);

// The directory a scenario file's relative paths are resolved against: the file's own, absolute.
// A file that stands for a descriptor (/dev/stdin, /dev/fd/N, /proc/self/fd/N) has none; its
// paths are resolved against the current directory.
std::filesystem::path baseDirectoryOf(const std::filesystem::path& file);

struct Scenario {
    std::filesystem::path file;     // as given to the loader
    std::string name;               // one line, not empty
    std::string description;
    std::optional<ControllerCommand> controller;
    SourcePos controllerPos;
    LinkKind link = LinkKind::Files;
    SourcePos linkPos;
    // With the Modbus link: the absolute path of tracker-bench-modbus, which the run starts.
    std::string modbusGateway;
    // Over Modbus RTU: the serial port of a board that is the controller; empty for a pty pair
    // and the controller's program.
    std::string rtuDevice;
    StartSettings start;
    int sunSpeed = 1;
    RunClock clock = RunClock::Real;
    AnswerTimeout answerTimeout = kDefaultAnswerTimeout;  // lockstep only
    // The file's or the command line's run-timeout; unset: none was given (see runTimeout()).
    std::optional<RunTimeout> runTimeoutGiven;
    double acquired = kDefaultAcquired;  // px: the error below which the sun counts as acquired
    CountedCycles countedCycles = CountedCycles::Tracked;  // which cycles the error figures count
    bool expectFailure = false;
    // Its own tolerances against a baseline, in the file's order; other figures keep theirs.
    std::vector<FigureTolerance> baselineTolerances;
    std::vector<Step> steps;
    // The marks its steps set, each once, in the order they are first set: the stretches of
    // the run that figures are counted over as well as the whole.
    std::vector<std::string> segmentMarks;

    // The wall time the run may take: as given, or the default for its clock.
    RunTimeout runTimeout() const {
        if (runTimeoutGiven) return *runTimeoutGiven;
        return clock == RunClock::Lockstep ? RunTimeout(kDefaultLockstepRunTimeout) : std::nullopt;
    }

    // The directory relative paths of the file are resolved against.
    std::filesystem::path dir() const { return baseDirectoryOf(file); }
};

// A name usable as one directory entry made from a scenario's name: letters, digits, '.', '_' and
// '-' kept, runs of anything else made one '-', no leading '.' or '-'; never empty. One longer than
// kMaxFileNameBytes is cut, and ends in '-' and a hash of the whole name, to stay unique.
std::string fileNameFor(std::string_view scenarioName);
// Far below the 255 bytes a file name may have, leaving room for what is added to it.
inline constexpr std::size_t kMaxFileNameBytes = 100;

}  // namespace tb::run
