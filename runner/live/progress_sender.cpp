#include "runner/live/progress_sender.h"

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

#include "runner/live/progress_report.h"

namespace tb::run {

namespace {

constexpr std::chrono::milliseconds kSendInterval =
    std::chrono::milliseconds(std::chrono::seconds(1)) / kProgressUpdatesPerSecond;

}  // namespace

ProgressSender::ProgressSender(int fd, const Scenario& scenario) : fd_(fd), scenario_(scenario) {
    // The controller has no business with the batch's pipe.
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

ProgressSender::~ProgressSender() { ::close(fd_); }

void ProgressSender::cycleDone(const RunProgress& progress) {
    if (sinceSent_.isValid() && sinceSent_.elapsed() < kSendInterval.count()) return;
    sinceSent_.start();
    const std::string line = encodeProgress(reportOf(scenario_, progress)) + '\n';
    // One short write goes through the pipe whole or not at all.
    [[maybe_unused]] const ssize_t written = ::write(fd_, line.data(), line.size());
}

}  // namespace tb::run
