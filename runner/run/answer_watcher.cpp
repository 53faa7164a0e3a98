#include "runner/run/answer_watcher.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <cerrno>
#include <cstring>

namespace tb::run {

namespace {

constexpr char kAnswerFile[] = "out.txt";

}  // namespace

AnswerWatcher::AnswerWatcher(const QString& exchangeDir) : outPath_(QDir(exchangeDir).filePath(kAnswerFile)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        error_ = QStringLiteral("cannot watch the exchange directory: %1").arg(std::strerror(errno));
        return;
    }
    // A rename onto out.txt, or a write into it that was closed; not its creation, after which
    // a controller writing in place has not written anything yet.
    if (::inotify_add_watch(fd_, QFile::encodeName(exchangeDir).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        error_ = QStringLiteral("cannot watch the exchange directory %1: %2").arg(exchangeDir, std::strerror(errno));
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { arrived_ = drain() || arrived_; });
}

AnswerWatcher::~AnswerWatcher() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

bool AnswerWatcher::answerInPlace() const {
    struct stat st {};
    return ::stat(QFile::encodeName(outPath_).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool AnswerWatcher::drain() {
    bool answered = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;  // EAGAIN: nothing more pending
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::strcmp(event->name, kAnswerFile) == 0) answered = true;
            // An overflowed queue may have lost the answer's event: look for the file itself.
            if (event->mask & IN_Q_OVERFLOW) answered = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return answered;
}

AnswerWatcher::Outcome AnswerWatcher::wait(std::optional<std::chrono::milliseconds> timeout,
                                            const std::function<bool()>& stopWhen) {
    // What happened before this wait (the bench's own inp.txt, an answer already read) is old.
    drain();
    arrived_ = false;
    if (answerInPlace()) return Outcome::Answered;
    bool timedOut = false;
    QTimer timer;
    if (timeout) {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] { timedOut = true; });
        timer.start(*timeout);
    }
    for (;;) {
        if (stopWhen && stopWhen()) return Outcome::Stopped;
        // An event for out.txt may stand for a file already gone again, or for something that is
        // not a file: only a regular file in place is an answer.
        if (arrived_ && answerInPlace()) return Outcome::Answered;
        arrived_ = false;
        if (timedOut) return Outcome::TimedOut;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace tb::run
