/*
 * Inotify events on the directory reach the Qt event loop through a socket notifier on the
 * descriptor. Each wake-up drains the queue and folds the whole batch into at most one signal of
 * each kind. Nothing is reported until start() has succeeded.
 */
#include "modbus/inputs_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace tb::modbus {

InputsWatcher::InputsWatcher(QString directory, QObject* parent) : QObject(parent), directory_(std::move(directory)) {}

InputsWatcher::~InputsWatcher() {
    // The notifier goes first, as it must not outlive the descriptor it watches.
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

QString InputsWatcher::start() {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return QString::fromLocal8Bit(std::strerror(errno));
    // The bench renames each inp.txt into place; a writer that rewrites it in place closes it.
    constexpr std::uint32_t kEvents = IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    // IN_ONLYDIR makes this fail when the path is not a directory. After a failure the destructor
    // still closes fd_.
    if (::inotify_add_watch(fd_, QFile::encodeName(directory_).constData(), kEvents) < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &InputsWatcher::readEvents);
    return {};
}

void InputsWatcher::readEvents() {
    alignas(inotify_event) char buffer[4096];
    bool replaced = false;
    bool gone = false;
    ssize_t got = 0;
    // The descriptor is non-blocking, so the loop ends with -1 once the queue is empty instead of
    // stalling the event loop.
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in size: a 16-byte header with len 16 puts the next one 32 bytes on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) gone = true;
            // A lost event queue may have held a new inp.txt: look at it anyway.
            if (event->mask & IN_Q_OVERFLOW) replaced = true;
            if (event->len > 0 && std::string_view(event->name) == "inp.txt") replaced = true;
        }
    }
    if (replaced) emit inputsReplaced();
    if (gone) {
        // A watch follows a moved directory, so without this, files at its new place would still
        // be reported.
        notifier_->setEnabled(false);
        emit directoryGone();
    }
}

}  // namespace tb::modbus
