#include "runner/cli/run_list_of.h"

#include <QCryptographicHash>

#include "runner/cli/shard_split.h"

namespace tb::run {

namespace {

// The options that change what a run does, how it is judged or which of its files it keeps, so
// that shards merged write what one invocation would have; where the files go and how fast the
// exchange is do not.
std::vector<std::string> judgedOptions(const RunnerOptions& o) {
    RunnerOptions judged;
    judged.clock = o.clock;
    judged.answerTimeout = o.answerTimeout;
    judged.runTimeout = o.runTimeout;
    judged.link = o.link;
    judged.runExpectedFailures = o.runExpectedFailures;
    judged.vcd = o.vcd;
    judged.compressTraces = o.compressTraces;
    judged.artefacts = o.artefacts;
    std::vector<std::string> options;
    for (const QString& a : sharedRunArguments(judged)) options.push_back(a.toStdString());
    return options;
}

}  // namespace

RunList runListOf(const RunnerOptions& o, const std::vector<Job>& checked) {
    RunList list;
    for (const Job& job : checked)
        list.scenarios.push_back({job.name, job.file.toStdString(),
                                  QCryptographicHash::hash(QByteArray::fromStdString(job.text), QCryptographicHash::Sha256)
                                      .toHex()
                                      .toStdString()});
    for (const ControllerChoice& c : o.controllers) list.controllers.emplace_back(c.name, c.command);
    list.repeat = o.repeat;
    list.runOptions = judgedOptions(o);
    list.shardIndex = o.shardIndex;
    list.shardCount = o.shardCount;
    std::vector<double> seconds(list.size());
    for (std::size_t p = 0; p < seconds.size(); ++p) seconds[p] = checked[list.entryOf(p) / list.controllerSlots()].longestSeconds;
    list.shardRuns = runsOfShard(seconds, o.shardIndex, o.shardCount);
    return list;
}

}  // namespace tb::run
