/*
 * Checks that a set of shard results forms one invocation and covers its run list exactly, then
 * rebuilds a single BatchResult from them. mergeShards first lets sameInvocation and
 * everyShardOnce compare the run lists alone; placeRuns then holds each shard's actual results
 * against its list and files them in one slot per entry, an entry being a scenario with one
 * controller. The order matters, since each step relies on what the ones before it established.
 * The first problem found ends the merge, with its text in `error`.
 */
#include "runner/cli/merge_shards.h"

#include <QDateTime>
#include <algorithm>
#include <map>
#include <numeric>

namespace tb::run {

namespace {

std::string shardName(const RunList& list) { return std::to_string(list.shardIndex) + "/" + std::to_string(list.shardCount); }

// Every shard made by the same runner from the same run list, split the same way. False with why.
bool sameInvocation(const std::vector<Shard>& shards, std::string& error) {
    const Shard& first = shards.front();
    // The loop starts with the first shard itself, so its run list is known to be there before a
    // later shard is compared with it.
    for (const Shard& s : shards) {
        std::string why;
        if (!s.results.runList) {
            error = s.label + ": no run list in its results (written by a runner before shards could be merged)";
            return false;
        }
        if (s.results.version != first.results.version)
            why = "made by versions " + first.results.version + " and " + s.results.version + " of the runner";
        else why = first.results.runList->differenceFrom(*s.results.runList);
        if (!why.empty()) {
            error = first.label + " and " + s.label + " are not shards of one invocation: " + why;
            return false;
        }
    }
    return true;
}

// Each shard of the split once, and each run of the list in exactly one of them. False with why.
bool everyShardOnce(const std::vector<Shard>& shards, std::string& error) {
    const RunList& list = *shards.front().results.runList;
    std::map<int, const Shard*> byIndex;
    for (const Shard& s : shards)
        if (const auto [it, added] = byIndex.emplace(s.results.runList->shardIndex, &s); !added) {
            error = it->second->label + " and " + s.label + " are both shard " + shardName(*s.results.runList);
            return false;
        }
    std::vector<std::string> missing;
    for (int k = 1; k <= list.shardCount; ++k)
        if (!byIndex.count(k)) missing.push_back(std::to_string(k) + "/" + std::to_string(list.shardCount));
    if (!missing.empty()) {
        error = "shard" + std::string(missing.size() > 1 ? "s " : " ") + missing.front();
        // Joins the names as a sentence: with 2/5, 3/5 and 5/5 absent the message is "shards 2/5,
        // 3/5 and 5/5 are missing".
        for (std::size_t i = 1; i < missing.size(); ++i) error += (i + 1 == missing.size() ? " and " : ", ") + missing[i];
        error += missing.size() > 1 ? " are missing" : " is missing";
        return false;
    }
    // A full set of indices does not prove that the runs were shared out fully, so each position
    // of the list notes the shard that claims it. A second claim, or a position still null at the
    // end, is refused. Positions count from 0, the messages from 1.
    std::vector<const Shard*> ranBy(list.size(), nullptr);
    for (const Shard& s : shards)
        for (const std::size_t p : s.results.runList->shardRuns) {
            if (ranBy[p]) {
                error = ranBy[p]->label + " and " + s.label + " both ran run " + std::to_string(p + 1) + " of the list";
                return false;
            }
            ranBy[p] = &s;
        }
    if (const auto none = std::find(ranBy.begin(), ranBy.end(), nullptr); none != ranBy.end()) {
        error = "no shard ran run " + std::to_string(none - ranBy.begin() + 1) + " of the list";
        return false;
    }
    return true;
}

// Each of the shard's results put in its place, with its run's number: the shard's runs of one
// scenario and controller are one entry of its results, in the list's order. False with why.
bool placeRuns(const Shard& s, std::vector<std::vector<std::pair<int, ScenarioResult>>>& byEntry, std::string& error) {
    const RunList& list = *s.results.runList;
    std::vector<std::pair<std::size_t, std::vector<int>>> planned;  // entry, its runs' numbers
    for (const std::size_t p : list.shardRuns) {
        // Only neighbours are grouped, so shardRuns must keep the runs of one entry together. If
        // its positions belong to entries 0, 0 and 1, the plan is entry 0 with two runs, then
        // entry 1 with one.
        if (planned.empty() || planned.back().first != list.entryOf(p)) planned.push_back({list.entryOf(p), {}});
        planned.back().second.push_back(list.runOf(p));
    }
    const std::size_t ran = std::accumulate(s.results.scenarios.begin(), s.results.scenarios.end(), std::size_t{0},
                                            [](std::size_t n, const RepeatSummary& r) { return n + r.runs().size(); });
    // Has to come before the loop below, which uses the plan's index for the results too and so
    // needs as many results as planned entries.
    if (ran != list.shardRuns.size() || s.results.scenarios.size() != planned.size()) {
        error = s.label + ": shard " + shardName(list) + " has " + std::to_string(ran) + " of its " +
                std::to_string(list.shardRuns.size()) + " runs (was it interrupted?); run it again";
        return false;
    }
    for (std::size_t i = 0; i < planned.size(); ++i) {
        const auto& [entry, runs] = planned[i];
        const RepeatSummary& summary = s.results.scenarios[i];
        // The entry number holds both choices: with 3 controller slots, entry 7 is scenario 7 / 3
        // = 2 with controller 7 % 3 = 1, both counted from 0.
        const std::string& scenario = list.scenarios[entry / list.controllerSlots()].name;
        const std::string controller = list.controllers.empty() ? "" : list.controllers[entry % list.controllerSlots()].first;
        if (summary.count() != static_cast<int>(runs.size()) || summary.representative().name != scenario ||
            summary.representative().controllerName != controller) {
            error = s.label + ": its results do not follow its run list at " + nameWithController(scenario, controller);
            return false;
        }
        for (std::size_t r = 0; r < runs.size(); ++r) byEntry[entry].emplace_back(runs[r], summary.runs()[r]);
    }
    return true;
}

// From the first shard's start to the last one's end.
void spanOf(const std::vector<Shard>& shards, BatchResult& merged) {
    QDateTime first, last;
    for (const Shard& s : shards) {
        // Shards may overlap in time, so their durations are not added up: 90 s from 10:00:00 and
        // 60 s from 10:01:00 span 120 s. A start that does not parse is passed over; if none
        // parses, the first shard's text is kept and the duration is 0.
        const QDateTime start = QDateTime::fromString(QString::fromStdString(s.results.started), Qt::ISODate);
        if (!start.isValid()) continue;
        const QDateTime end = start.addMSecs(static_cast<qint64>(s.results.wallSeconds * 1000));
        if (!first.isValid() || start < first) first = start;
        if (!last.isValid() || end > last) last = end;
    }
    merged.started = first.isValid() ? first.toUTC().toString(Qt::ISODate).toStdString() : shards.front().results.started;
    merged.wallSeconds = first.isValid() ? static_cast<double>(first.msecsTo(last)) / 1000.0 : 0;
}

}  // namespace

std::optional<BatchResult> mergeShards(const std::vector<Shard>& shards, std::string& error) {
    // The empty check must stay first, as both checks take shards.front().
    if (shards.empty() || !sameInvocation(shards, error) || !everyShardOnce(shards, error)) return std::nullopt;
    RunList list = *shards.front().results.runList;
    std::vector<std::vector<std::pair<int, ScenarioResult>>> byEntry(list.entries());
    for (const Shard& s : shards)
        if (!placeRuns(s, byEntry, error)) return std::nullopt;
    BatchResult merged;
    merged.version = shards.front().results.version;
    spanOf(shards, merged);
    for (auto& runs : byEntry) {
        // One entry's runs may come from several shards, in the order these were given: numbers 2
        // and 4 from one, then 1 and 3 from the next, become 1 to 4 here.
        std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<ScenarioResult> results;
        for (auto& run : runs) results.push_back(std::move(run.second));
        merged.scenarios.emplace_back(std::move(results));
    }
    // As one invocation of the whole list would name it.
    list.shardIndex = list.shardCount = 1;
    // The merged list claims every position, 0 to size() - 1, as a lone shard 1/1 does.
    list.shardRuns.resize(list.size());
    std::iota(list.shardRuns.begin(), list.shardRuns.end(), std::size_t{0});
    merged.runList = std::move(list);
    return merged;
}

}  // namespace tb::run
