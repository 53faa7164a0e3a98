#pragma once
// In lockstep the bench waits for its controller's answer to the inp.txt it wrote last: an
// out.txt put in place after it, complete (exchange/answer_rule.h). The directory is watched
// with inotify, so the wait sleeps in the kernel until something happens there.

#include <QSocketNotifier>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "exchange/answer_rule.h"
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
    // Processes Qt's events until the inp.txt written last is answered (at once if it already
    // is), `timeout` of wall time has passed (none: for ever), or `stopWhen` holds, looked at
    // after every event (a signal handled, the controller's end noticed). Called again after a
    // time-out, it goes on waiting for the same answer.
    Outcome wait(std::optional<std::chrono::milliseconds> timeout, const std::function<bool()>& stopWhen = {});

    // Removes the answer just waited for, unread: one that came too late for its cycle.
    void dropAnswer();

    // Of the answer waited for last: whether it was written in place, rather than renamed or
    // linked in.
    bool answerWrittenInPlace() const { return writtenInPlace_; }

    // Whether an out.txt was found to be a symbolic link, never an answer, since the last call.
    bool takeSymbolicLinkSeen() { return std::exchange(symbolicLinkSeen_, false); }

private:
    void takePending();

    QString outPath_;
    DirectoryWatcher watcher_;
    AnswerRule rule_;
    QString error_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool symbolicLinkSeen_ = false;
    bool writtenInPlace_ = false;
};

}  // namespace tb::run
