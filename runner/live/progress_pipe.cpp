/*
 * Owns both ends of a pipe and turns the lines arriving on it into reports for the receiver. The
 * reading end is non-blocking, so read() can drain it from the event loop and keep an unfinished
 * line for next time.
 */
#include "runner/live/progress_pipe.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace tb::run {

ProgressPipe::ProgressPipe(Receiver receiver) : receiver_(std::move(receiver)) {
    int ends[2];
    // Both ends stay -1 and there is no notifier, which isOpen() reports.
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    ::fcntl(readEnd_, F_SETFL, ::fcntl(readEnd_, F_GETFL) | O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { read(); });
}

ProgressPipe::~ProgressPipe() {
    // Goes before the descriptor it watches is closed.
    notifier_.reset();
    if (readEnd_ >= 0) ::close(readEnd_);
    if (writeEnd_ >= 0) ::close(writeEnd_);
}

void ProgressPipe::keepAcrossExec(int fd) { ::fcntl(fd, F_SETFD, 0); }

void ProgressPipe::childStarted() {
    // While this copy is open, the pipe cannot reach its end, even after the child has gone.
    if (writeEnd_ >= 0) ::close(writeEnd_);
    writeEnd_ = -1;
}

// Only the newest whole line counts: an older one is already out of date.
void ProgressPipe::read() {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(readEnd_, buffer, sizeof buffer)) > 0) partial_.append(buffer, n);
    // A pipe at its end stays readable, so the notifier would fire without pause.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) notifier_->setEnabled(false);
    const std::string_view text(partial_.constData(), static_cast<std::size_t>(partial_.size()));
    const std::size_t lastEnd = text.rfind('\n');
    if (lastEnd == std::string_view::npos) return;
    const std::string_view whole = text.substr(0, lastEnd);
    const std::size_t previousEnd = whole.rfind('\n');
    const auto report = decodeProgress(previousEnd == std::string_view::npos ? whole : whole.substr(previousEnd + 1));
    // Only after decoding, because the views above point into partial_.
    partial_.remove(0, static_cast<qsizetype>(lastEnd + 1));
    if (report) receiver_(*report);
}

}  // namespace tb::run
