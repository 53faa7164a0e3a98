#pragma once
// In lockstep the bench waits for its controller's answer: an out.txt put in place in the
// exchange directory, by a rename onto it or a write that was closed. The directory is watched
// with inotify, so the wait sleeps in the kernel until something happens there.

#include <QSocketNotifier>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "exchange/directory_watcher.h"

namespace tb::run {

class AnswerWatcher {
public:
    explicit AnswerWatcher(const QString& exchangeDir);
    ~AnswerWatcher();
    AnswerWatcher(const AnswerWatcher&) = delete;
    AnswerWatcher& operator=(const AnswerWatcher&) = delete;

    // False, with the reason in error(), when the directory cannot be watched.
    bool isValid() const { return watcher_.isValid(); }
    const QString& error() const { return error_; }

    enum class Outcome { Answered, TimedOut, Stopped };
    // Processes Qt's events until an out.txt is in place (at once if one already is), `timeout`
    // of wall time has passed (none: for ever), or `stopWhen` holds, looked at after every event
    // (a signal handled, the controller's end noticed).
    Outcome wait(std::optional<std::chrono::milliseconds> timeout, const std::function<bool()>& stopWhen = {});

private:
    bool answerInPlace() const;
    // Reads the pending events; true when one of them put an out.txt in place.
    bool drain();

    QString outPath_;
    DirectoryWatcher watcher_;
    QString error_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool arrived_ = false;
};

}  // namespace tb::run
