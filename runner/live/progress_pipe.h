#pragma once
// The batch's side of a run's progress: a pipe whose writing end the run's process inherits,
// read as lines arrive (the event loop sleeps until then), each line's report handed on.

#include <QByteArray>
#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "runner/live/progress_report.h"

namespace tb::run {

class ProgressPipe {
public:
    using Receiver = std::function<void(const ProgressReport&)>;

    // Check isOpen(): a system out of descriptors has no pipe to give.
    explicit ProgressPipe(Receiver receiver);
    ~ProgressPipe();
    ProgressPipe(const ProgressPipe&) = delete;
    ProgressPipe& operator=(const ProgressPipe&) = delete;

    bool isOpen() const { return readEnd_ >= 0; }
    // The writing end, for the run's process: closed on exec unless the process keeps it
    // (keepAcrossExec() between its fork and its exec), so that no other process gets it.
    int childEnd() const { return writeEnd_; }
    static void keepAcrossExec(int fd);
    // Once the run's process has started: the pipe ends when that process lets go of it.
    void childStarted();

private:
    void read();

    Receiver receiver_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray partial_;  // the start of a line still coming
};

}  // namespace tb::run
