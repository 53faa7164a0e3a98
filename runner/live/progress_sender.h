#pragma once
// The run's side of the progress a batch shows on a terminal: after a cycle, at most
// kProgressUpdatesPerSecond times a second of wall time, one line to the batch through a pipe
// the batch handed down. A cycle never waits for the batch: a line the pipe has no room for is
// left out.

#include <QElapsedTimer>

#include "runner/run/run_watcher.h"
#include "runner/scenario/scenario.h"

namespace tb::run {

class ProgressSender final : public RunWatcher {
public:
    // Writes to `fd`, which it takes over: nothing started from here on inherits it.
    ProgressSender(int fd, const Scenario& scenario);
    ~ProgressSender() override;
    ProgressSender(const ProgressSender&) = delete;
    ProgressSender& operator=(const ProgressSender&) = delete;

    void cycleDone(const RunProgress& progress) override;

private:
    int fd_;
    const Scenario& scenario_;
    QElapsedTimer sinceSent_;
};

}  // namespace tb::run
