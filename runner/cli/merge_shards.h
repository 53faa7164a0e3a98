#pragma once
// The shards of one invocation (--shard K/N) taken together into what the invocation would have
// written in one go: every scenario with every controller, its runs by their number, in the
// command line's order. Shards of different invocations, a shard given twice or missing, and one
// that did not run all its runs are refused, each named.

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "runner/report/batch_result.h"

namespace tb::run {

struct Shard {
    std::string label;  // as given on the command line
    BatchResult results;
};

// The merged results, or nullopt with why in `error`.
std::optional<BatchResult> mergeShards(const std::vector<Shard>& shards, std::string& error);

}  // namespace tb::run
