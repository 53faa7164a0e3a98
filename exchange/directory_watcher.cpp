#include "exchange/directory_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "exchange/exchange_names.h"

namespace tb {
namespace {

constexpr std::uint32_t kDirectoryGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

std::uint32_t maskFor(unsigned interests) {
    std::uint32_t mask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    // The bench renames each inp.txt into place; a writer that rewrites it in place closes it.
    if (interests & DirectoryWatcher::Inputs) mask |= IN_MOVED_TO | IN_CLOSE_WRITE;
    // An answer is renamed in, linked in (a creation), or written in place and closed. Opens and
    // deletions are left out: every cycle has several, and each would wake a waiting bench.
    if (interests & DirectoryWatcher::Answers) mask |= IN_MOVED_TO | IN_CLOSE_WRITE | IN_CREATE;
    if (interests & DirectoryWatcher::OutputRemovals) mask |= IN_DELETE;
    return mask;
}

std::optional<ExchangeEvent> inputEvent(std::uint32_t mask) {
    if (mask & (IN_MOVED_TO | IN_CLOSE_WRITE)) return ExchangeEvent::InputsPut;
    return std::nullopt;
}

std::optional<ExchangeEvent> outputEvent(std::uint32_t mask) {
    if (mask & IN_CREATE) return ExchangeEvent::OutputCreated;
    if (mask & IN_MOVED_TO) return ExchangeEvent::OutputMovedIn;
    if (mask & IN_CLOSE_WRITE) return ExchangeEvent::OutputClosed;
    if (mask & IN_DELETE) return ExchangeEvent::OutputGone;
    return std::nullopt;
}

}  // namespace

DirectoryWatcher::DirectoryWatcher(const std::filesystem::path& directory, unsigned interests) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        errorNumber_ = errno;
        error_ = std::string("cannot watch the exchange directory: ") + std::strerror(errno);
        return;
    }
    if (::inotify_add_watch(fd_, directory.c_str(), maskFor(interests)) < 0) {
        errorNumber_ = errno;
        error_ = "cannot watch the exchange directory " + directory.string() + ": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
    }
}

DirectoryWatcher::~DirectoryWatcher() {
    if (fd_ >= 0) ::close(fd_);
}

void DirectoryWatcher::readEvents(const std::function<void(ExchangeEvent)>& take) {
    if (fd_ < 0) return;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // EAGAIN: nothing more pending
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) take(ExchangeEvent::EventsLost);
            if (event->mask & kDirectoryGone) take(ExchangeEvent::DirectoryGone);
            if (event->len == 0) continue;
            const std::string_view name(event->name);
            std::optional<ExchangeEvent> e;
            // Whatever is put at inp.txt is worth a look; a directory at out.txt is never an answer.
            if (name == kInputFileName) e = inputEvent(event->mask);
            else if (name == kOutputFileName && !(event->mask & IN_ISDIR)) e = outputEvent(event->mask);
            if (e) take(*e);
        }
        // A read takes every event that fits: one that left room took all there were.
        if (static_cast<std::size_t>(n) < sizeof buffer / 2) return;
    }
}

}  // namespace tb
