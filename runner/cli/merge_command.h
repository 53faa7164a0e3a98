#pragma once
// tracker-bench-run merge OUT SHARD...: the results of an invocation's --shard runs put together
// into what the invocation would have written in one go: results.json and report.html in OUT,
// and the JUnit report, summary and grade sheet asked for, by the batch's own writers.

#include <QStringList>

namespace tb::run {

// `arguments` begin with the program and "merge". The exit status is the batch's: 0 every
// scenario passed, 1 some did not (with --grade: some run could not be judged) or a report could
// not be written, 2 a usage error, shards that cannot be read or do not make one invocation.
int runMerge(const QStringList& arguments);

}  // namespace tb::run
