#pragma once
// The whole list of an invocation's runs, every scenario with every controller, each --repeat
// times, in that order, and which of them one shard of it ran. results.json carries it, so that
// the shards of one invocation can be told from another invocation's and merged into what the
// invocation would have written in one go.

#include <QJsonObject>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tb::run {

struct RunListScenario {
    std::string name;
    std::string file;    // as given on the command line
    std::string sha256;  // of the text the runs ran, in hex
    bool operator==(const RunListScenario&) const = default;
};

struct RunList {
    std::vector<RunListScenario> scenarios;  // in the command line's order
    // Each --controller's name and command line; none when every scenario ran with its own.
    std::vector<std::pair<std::string, std::string>> controllers;
    int repeat = 1;
    // The options that change what a run does or how it is judged, as the command line gave them.
    std::vector<std::string> runOptions;
    int shardIndex = 1, shardCount = 1;
    // This shard's runs, by their place in the whole list, in increasing order.
    std::vector<std::size_t> shardRuns;

    // Every run of the list, whichever shard ran it.
    std::size_t size() const;
    // The scenarios with their controllers: each has `repeat` runs in a row in the list.
    std::size_t entries() const { return scenarios.size() * controllerSlots(); }
    // One slot for a scenario's own controller when none was given.
    std::size_t controllerSlots() const { return controllers.empty() ? 1 : controllers.size(); }
    // Where a run stands in the list: scenario, then controller, then repeat from 1.
    std::size_t position(std::size_t scenario, std::size_t controller, int run) const;
    std::size_t entryOf(std::size_t position) const { return position / static_cast<std::size_t>(repeat); }
    int runOf(std::size_t position) const { return static_cast<int>(position % static_cast<std::size_t>(repeat)) + 1; }

    // Why `other` is no shard of the same list (empty when it is): the first part that differs,
    // in words ("the scenarios differ: ...").
    std::string differenceFrom(const RunList& other) const;
};

QJsonObject toJson(const RunList& list);
std::optional<RunList> runListFromJson(const QJsonObject& json, QString* error = nullptr);

}  // namespace tb::run
