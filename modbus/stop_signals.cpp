/*
 * Stop signals are blocked from normal delivery and read from a descriptor instead, so the
 * callback runs as ordinary event loop code, free of a signal handler's limits.
 */
#include "modbus/stop_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace tb::modbus {

StopSignals::StopSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    sigset_t stopping;
    sigemptyset(&stopping);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopping, signalNumber);
    // Blocking comes first, or a signal could still end the process by its default action. On
    // failure fd_ stays -1, which isValid() reports.
    if (::sigprocmask(SIG_BLOCK, &stopping, nullptr) != 0) return;
    fd_ = ::signalfd(-1, &stopping, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info{};
        while (::read(fd_, &info, sizeof info) == sizeof info) onSignal_(static_cast<int>(info.ssi_signo));
    });
}

StopSignals::~StopSignals() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tb::modbus
