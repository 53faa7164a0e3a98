/*
 * Waits in Qt's event loop for the controller's answer to an inp.txt and counts the ones left
 * unanswered. await() gives the answer its timeout and, when that passes, hands over to
 * awaitLate() for a second wait; both keep the same counts and symbolic link flag. An answer in
 * time clears them, and failure() turns them into the message that ends the run.
 */
#include "runner/run/lockstep_pacing.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "runner/text/text.h"

namespace tb::run {

LockstepPacing::LockstepPacing(const QString& exchangeDir, AnswerTimeout timeout)
    : watcher_(exchangeDir), timeout_(timeout) {}

LockstepPacing::Answer LockstepPacing::await(const std::function<bool()>& stopWhen) {
    AnswerTimeout allowed = timeout_;
    // The allowance only lengthens the wait: a timeout of 2 s becomes 10 s here, one of 15 s
    // stays. No timeout means no limit, so nothing is raised.
    if (allowed && starting_) allowed = std::max(*allowed, kStartUpAllowance);
    const AnswerWatcher::Outcome outcome = watcher_.wait(allowed, stopWhen);
    // The watcher is asked first, since || would skip the call once the flag is set.
    symbolicLinkSeen_ = watcher_.takeSymbolicLinkSeen() || symbolicLinkSeen_;
    switch (outcome) {
        case AnswerWatcher::Outcome::Answered:
            starting_ = false;
            inARow_ = lateInARow_ = 0;
            symbolicLinkSeen_ = false;
            return Answer::Given;
        case AnswerWatcher::Outcome::TimedOut:
            // A controller that missed its start-up gets the usual timeout from then on.
            starting_ = false;
            // Counted before the late wait, so a late answer is one of inARow_ and does not end
            // the row.
            ++inARow_;
            return awaitLate(stopWhen);
        case AnswerWatcher::Outcome::Stopped: break;
    }
    return Answer::Stopped;
}

LockstepPacing::Answer LockstepPacing::awaitLate(const std::function<bool()>& stopWhen) {
    // With a timeout of 2 s, a first answer can thus hold the bench for 12 s, a later one for 4 s.
    const AnswerWatcher::Outcome outcome = watcher_.wait(timeout_, stopWhen);
    symbolicLinkSeen_ = watcher_.takeSymbolicLinkSeen() || symbolicLinkSeen_;
    switch (outcome) {
        case AnswerWatcher::Outcome::Answered:
            watcher_.dropAnswer();
            ++lateInARow_;
            return Answer::Late;
        case AnswerWatcher::Outcome::TimedOut: return Answer::Missing;
        case AnswerWatcher::Outcome::Stopped: break;
    }
    return Answer::Stopped;
}

void LockstepPacing::idle(std::chrono::milliseconds period, const std::function<bool()>& stopWhen) {
    bool over = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // The timer's event also wakes the loop below, which sleeps until some event comes and looks
    // at stopWhen only after it.
    QObject::connect(&timer, &QTimer::timeout, [&] { over = true; });
    timer.start(period);
    while (!over && !stopWhen()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

std::string LockstepPacing::failure() const {
    const std::string waited = timeout_ ? numberText(static_cast<double>(timeout_->count()) / 1000) + "s" : "ever";
    std::string why;
    if (lateInARow_ > 0) why += " (" + std::to_string(lateInARow_) + " of them answered late, after the timeout, and dropped)";
    if (symbolicLinkSeen_)
        why += "; out.txt was a symbolic link, which is never an answer: put a regular file in place";
    return "the controller did not answer " + counted(inARow_, "inp.txt", "inp.txt") + " in a row within " + waited +
           why + ": in lockstep the bench begins a cycle once the controller has written an out.txt for the inp.txt "
           "before, so a controller writes one for every new inp.txt it reads, even an unchanged command (see "
           "\"Lockstep\" in docs/controllers.md; answer-timeout sets the wait)";
}

}  // namespace tb::run
