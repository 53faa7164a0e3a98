#pragma once
// --shard K/N: which of an invocation's runs shard K of N runs. The runs are dealt out by how long
// each may last in simulated time, the longest first, each to the shard with the least time so
// far (then the fewest runs, then the lowest K), so that the shards take about as long as each
// other and every shard works out the same split from the same command line, with no word
// between them.

#include <cstddef>
#include <vector>

namespace tb::run {

// The places of shard `index`'s runs (1 to `count`) among runs that last `seconds` each, in
// increasing order. A shard gets none when there are fewer runs than shards.
std::vector<std::size_t> runsOfShard(const std::vector<double>& seconds, int index, int count);

}  // namespace tb::run
