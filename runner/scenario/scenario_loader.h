#pragma once
// Reads a scenario file (YAML). Everything is checked while loading, so that a scenario with a
// mistake never starts and then half-runs: unknown keys and steps, values of the wrong type or
// out of range, conditions that do not parse, a controller that cannot be run. Each mistake is a
// ScenarioError with the file and the line and column of the offending part.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runner/scenario/command_line.h"
#include "runner/scenario/scenario.h"

namespace tb::run {

struct LoadOptions {
    // A controller given on the runner's command line. It replaces the file's, whose program is
    // then not looked for (its quoting is still checked).
    std::optional<ControllerCommand> controller;
    // A clock and an answer timeout given on the command line: they replace the file's.
    std::optional<RunClock> clock;
    std::optional<AnswerTimeout> answerTimeout;
    std::optional<RunTimeout> runTimeout;  // likewise
    // A link given on the command line: it replaces the file's.
    std::optional<LinkKind> link;
    // The Modbus gateway that a scenario with the Modbus link and a controller starts: its
    // absolute path, or empty and where it was looked for, for the message that refuses the
    // scenario.
    std::string modbusGateway;
    std::string modbusGatewaySought;
    // Over Modbus RTU, the serial port of a board that is the controller (--rtu-device).
    std::string rtuDevice;
    // Run a scenario marked expect-failure as an ordinary one: judged on its own steps.
    bool runExpectedFailures = false;
};

// Throws ScenarioError.
Scenario loadScenario(const std::filesystem::path& file, const LoadOptions& options = {});
// What loadScenario reads: the file's text, whole. Throws ScenarioError with the system's reason
// when it cannot.
std::string readScenarioFile(const std::filesystem::path& file);
// The same from text, as if read from pretendFile (used in messages and to resolve relative
// paths).
Scenario loadScenarioText(std::string_view yaml, const std::filesystem::path& pretendFile,
                          const LoadOptions& options = {});

// Scenario files larger than this are refused unread.
inline constexpr std::uintmax_t kMaxScenarioFileBytes = 1 << 20;
// Lists and maps nested deeper than this are refused (the scenario's own map is level 1); a
// scenario needs a handful.
inline constexpr int kMaxScenarioNesting = 64;

}  // namespace tb::run
