#include "runner/run/stop_deadline.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "runner/run/descendants.h"

namespace tb::run {

namespace {

std::atomic<int> wakeFd{-1};
struct sigaction previousAction[NSIG];
static_assert(std::atomic<int>::is_always_lock_free, "used inside a signal handler");

// Runs in the signal handler: the handler set before, then one write.
void onStopSignal(int signalNumber, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const struct sigaction& before = previousAction[signalNumber];
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) before.sa_sigaction(signalNumber, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signalNumber);
    }
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (const int fd = wakeFd.load(std::memory_order_relaxed); fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

// The next byte on `fd`, waiting at most `timeout` (forever when negative); -1 when none came.
int nextByte(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        unsigned char byte = 0;
        if (::read(fd, &byte, 1) == 1) return byte;
        if (errno != EINTR && errno != EAGAIN) return -1;
    }
}

}  // namespace

StopDeadline::StopDeadline(std::initializer_list<int> signalNumbers, std::chrono::milliseconds grace) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wakeFd = wake_[1];
    for (const int signalNumber : signalNumbers) {
        if (signalNumber <= 0 || signalNumber >= NSIG) continue;
        struct sigaction action {};
        action.sa_sigaction = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        if (::sigaction(signalNumber, &action, &previousAction[signalNumber]) == 0)
            watched_.push_back({signalNumber, previousAction[signalNumber]});
    }
    thread_ = std::thread([this, grace] { watch(grace); });
}

StopDeadline::~StopDeadline() {
    for (auto w = watched_.rbegin(); w != watched_.rend(); ++w) ::sigaction(w->signalNumber, &w->previous, nullptr);
    wakeFd = -1;
    if (thread_.joinable()) {
        const unsigned char done = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &done, 1);
        thread_.join();
    }
    for (const int fd : wake_)
        if (fd >= 0) ::close(fd);
}

void StopDeadline::watch(std::chrono::milliseconds grace) {
    const int signalNumber = nextByte(wake_[0], -1);
    if (signalNumber <= 0) return;  // the run ended before any signal
    // Repeats of the signal change nothing; only the run's end does.
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (nextByte(wake_[0], static_cast<int>(left.count())) == 0) return;
    }
    // Stuck, and the grace is over: no more of it for the processes below either.
    endDescendants(std::chrono::milliseconds(0));
    ::_exit(128 + signalNumber);
}

}  // namespace tb::run
