#pragma once
// What an invocation writes once its runs are over, and its exit status: results.json, the JUnit
// report, the summary, the grade sheet and the page, each by its one writer, for a batch and for
// shards merged into what their batch would have written.

#include <QCoreApplication>
#include <csignal>
#include <string>
#include <vector>

#include "app/unix_signal_watcher.h"
#include "runner/cli/runner_options.h"
#include "runner/files/out_lock.h"
#include "runner/report/batch_result.h"
#include "runner/report/junit_writer.h"
#include "runner/report/rubric.h"

namespace tb::run {

// The whole invocation in one file beside the run folders, for baselines, comparisons and merges.
inline constexpr const char* kResultsFile = "results.json";

// The stop signals (TERM, INT, HUP) that come while no run is going: before the runs, and while
// the reports are written after them, each counted once the event loop is asked.
class StopSignals {
public:
    StopSignals() : watcher_({SIGTERM, SIGINT, SIGHUP}, [this](int) { ++count_; }) {}
    int count() {
        QCoreApplication::processEvents();
        return count_;
    }

private:
    int count_ = 0;
    UnixSignalWatcher watcher_;
};

// --out made and held by this invocation alone from here on (taking the lock also shows that
// files can be written there), and --junit, --summary and --grades looked at. False once a
// mistake was named.
bool prepareOutputs(const RunnerOptions& options, OutLock& lock);

// results.json, the JUnit report, the summary, the grade sheet and the page, each whole or not at
// all. A stop signal while they are written lets the one being written end and skips the others,
// each named as not written. False when some report was not written.
bool writeBatchReports(const RunnerOptions& options, const BatchResult& batch, const std::vector<NotStarted>& notStarted,
                       StopSignals& stops, const Rubric& rubric);

// With several controllers, the scenario x controller table and the ranking, after the totals.
void printControllerMatrix(const RunnerOptions& options, const BatchResult& batch);

// The exit status of a batch that was not interrupted: kSomeFailed when a report was lost or a
// scenario did not pass (with --grade: could not be judged), kAllPassed otherwise.
int batchExitStatus(const RunnerOptions& options, const BatchResult& batch, bool reportLost);

}  // namespace tb::run
