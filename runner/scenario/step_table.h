#pragma once
// The kinds of step, one row each: the name a scenario file gives it, how its value is read, and
// how it reads in messages. A new kind of step is one row and its reader.

#include <yaml-cpp/yaml.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "runner/scenario/mistake_list.h"
#include "runner/scenario/scenario.h"
#include "runner/scenario/yaml_values.h"

namespace tb::run {

// What reading a step needs beyond its own value; lives while one file is read.
struct StepReading {
    const YamlValues& values;
    std::filesystem::path baseDir;  // the scenario file's directory, for relative paths
    // Where a step's keys keep their mistakes and go on to the next key.
    MistakeList& mistakes;
    // The targets with a fault on them after the steps read so far, in the steps' order; not
    // known once a fault step was wrong.
    std::array<bool, kFaultTargetCount> activeFaults{};
    bool faultsKnown = true;
};

struct StepRow {
    StepKind kind;
    std::string_view name;
    // Reads the value under the step's name (key: the name's node) into step, whose kind is set.
    void (*read)(StepReading& reading, const YAML::Node& value, const YAML::Node& key, Step& step);
    // What follows the name when the step is described, e.g. " 5s" for a delay.
    std::string (*describe)(const Step& step);
};

// The row of a step's name as written in a file; null for an unknown name.
const StepRow* stepRowByName(std::string_view name);
// "wait-until, expect-for, ...", for messages.
std::string stepNameList();

// Read for the start settings as for steps.
// A number of sun clicks: "+3", "-2" or 3; 0 only where allowZero.
int readSunClicks(const YamlValues& values, const YAML::Node& v, std::string_view what, const YAML::Node& key,
                  bool allowZero);
// {x: ..., y: ...}, or {over: sun} with an optional offset dx, dy.
CloudDrop readCloudDrop(const YamlValues& values, const YAML::Node& v, std::string_view what,
                        const YAML::Node& key);

}  // namespace tb::run
