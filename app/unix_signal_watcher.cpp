#include "app/unix_signal_watcher.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace tb {
namespace {

// Per signal, the socket its handler writes to; -1 while none.
std::atomic<int> socketOf[NSIG];
static_assert(std::atomic<int>::is_always_lock_free, "used inside a signal handler");

[[maybe_unused]] const bool noSocketsYet = [] {
    for (auto& s : socketOf) s = -1;
    return true;
}();

// Runs in the signal handler: one write, nothing else. The socket does not block, so a flood of
// signals that fills it only loses repeats while the loop is busy.
void writeSignalNumber(int signalNumber) {
    const int savedErrno = errno;
    const int fd = socketOf[signalNumber].load(std::memory_order_relaxed);
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

UnixSignalWatcher::UnixSignalWatcher(std::initializer_list<int> signalNumbers, std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets_) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(sockets_[1], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readPending(); });
    valid_ = true;
    for (const int signalNumber : signalNumbers) {
        if (signalNumber <= 0 || signalNumber >= NSIG) {
            valid_ = false;
            continue;
        }
        Watched w{signalNumber, {}, socketOf[signalNumber].exchange(sockets_[0])};
        struct sigaction action {};
        action.sa_handler = writeSignalNumber;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;  // calls the signal interrupts go on
        if (::sigaction(signalNumber, &action, &w.previousAction) != 0) {
            socketOf[signalNumber] = w.previousSocket;
            valid_ = false;
            continue;
        }
        watched_.push_back(w);
    }
}

UnixSignalWatcher::~UnixSignalWatcher() {
    for (auto w = watched_.rbegin(); w != watched_.rend(); ++w) {
        ::sigaction(w->signalNumber, &w->previousAction, nullptr);
        socketOf[w->signalNumber] = w->previousSocket;
    }
    notifier_.reset();
    for (const int fd : sockets_)
        if (fd >= 0) ::close(fd);
}

void UnixSignalWatcher::readPending() {
    unsigned char buffer[64];
    for (;;) {
        const ssize_t n = ::read(sockets_[1], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) onSignal_(buffer[i]);
    }
}

}  // namespace tb
