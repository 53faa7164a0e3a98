/*
 * Reads a teacher's YAML rubric into per-scenario weights and grade-by figures, and stops at the
 * first thing it can't accept. loadRubric checks the file and its top level, then hands each
 * scenario's node to readEntry. Both report through refuse, which throws, so a caller gets a
 * complete rubric or an exception, not a partial one.
 */
#include "runner/report/rubric.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <yaml-cpp/yaml.h>

#include "runner/scenario/variables.h"

namespace tb::run {

namespace {

[[noreturn]] void refuse(const std::string& file, const YAML::Node& at, const std::string& why) {
    const YAML::Mark mark = at.Mark();
    throw std::invalid_argument(file + (mark.line >= 0 ? ":" + std::to_string(mark.line + 1) : std::string()) + ": " + why);
}

RubricEntry readEntry(const std::string& file, const std::string& scenario, const YAML::Node& node) {
    RubricEntry entry;
    // A scenario named with nothing after the colon keeps the defaults: weight 1 and no grade-by
    // figure.
    if (node.IsNull()) return entry;
    if (!node.IsMap()) refuse(file, node, "'" + scenario + "' takes a map {weight: W, grade-by: FIGURE}");
    for (const auto& key : node) {
        const std::string name = key.first.as<std::string>();
        if (name == "weight") {
            // Text that doesn't convert leaves -1 here, so it meets the same refusal as a negative
            // weight.
            double weight = -1;
            try {
                weight = key.second.as<double>();
            } catch (const YAML::Exception&) {
            }
            // Written as !(weight >= 0) because every comparison with NaN is false; isfinite then
            // turns away .inf.
            if (!(weight >= 0) || !std::isfinite(weight)) refuse(file, key.second, "a weight is a number, 0 or more");
            entry.weight = weight;
        } else if (name == "grade-by") {
            entry.gradeBy = key.second.IsScalar() ? key.second.Scalar() : std::string();
            const auto figure = varByName(entry.gradeBy);
            if (!figure || !isFigure(*figure)) refuse(file, key.second, "grade-by takes a figure, e.g. on-sun or error-median");
        } else {
            refuse(file, key.first, "unknown key '" + name + "'; the keys are weight and grade-by");
        }
    }
    return entry;
}

}  // namespace

Rubric loadRubric(const std::string& file, const std::vector<std::string>& scenarios) {
    // A pipe or a device would hold the batch up before anything ran.
    std::error_code ec;
    // The error_code overload reports a missing path as false instead of throwing
    // filesystem_error.
    if (!std::filesystem::is_regular_file(file, ec)) throw std::invalid_argument(file + ": not a regular file");
    YAML::Node root;
    try {
        root = YAML::LoadFile(file);
    } catch (const YAML::BadFile&) {
        throw std::invalid_argument(file + ": cannot be read");
    } catch (const YAML::Exception& e) {
        throw std::invalid_argument(file + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg);
    }
    Rubric rubric;
    if (root.IsNull()) return rubric;
    if (!root.IsMap()) refuse(file, root, "a rubric is a map with the key scenarios");
    for (const auto& key : root) {
        if (key.first.as<std::string>() != "scenarios") refuse(file, key.first, "unknown key; a rubric has only scenarios");
        if (key.second.IsNull()) continue;
        if (!key.second.IsMap()) refuse(file, key.second, "scenarios takes a map of scenario names");
        for (const auto& s : key.second) {
            const std::string name = s.first.as<std::string>();
            if (std::find(scenarios.begin(), scenarios.end(), name) == scenarios.end())
                refuse(file, s.first, "no scenario is named '" + name + "'");
            rubric[name] = readEntry(file, name, s.second);
        }
    }
    return rubric;
}

}  // namespace tb::run
