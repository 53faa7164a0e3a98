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
    if (allowed && starting_) allowed = std::max(*allowed, kStartUpAllowance);
    switch (watcher_.wait(allowed, stopWhen)) {
        case AnswerWatcher::Outcome::Answered:
            starting_ = false;
            inARow_ = 0;
            return Answer::Given;
        case AnswerWatcher::Outcome::TimedOut:
            // A controller that missed its start-up gets the usual timeout from then on.
            starting_ = false;
            ++inARow_;
            return Answer::Missing;
        case AnswerWatcher::Outcome::Stopped: break;
    }
    return Answer::Stopped;
}

void LockstepPacing::idle(std::chrono::milliseconds period, const std::function<bool()>& stopWhen) {
    bool over = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { over = true; });
    timer.start(period);
    while (!over && !stopWhen()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

std::string LockstepPacing::failure() const {
    const std::string waited = timeout_ ? numberText(static_cast<double>(timeout_->count()) / 1000) + "s" : "ever";
    return "the controller did not answer " + counted(inARow_, "inp.txt", "inp.txt") + " in a row within " + waited +
           ": in lockstep the bench begins a cycle once the controller has written an out.txt for the inp.txt "
           "before, so a controller writes one for every new inp.txt it reads, even an unchanged command (see "
           "\"Lockstep\" in docs/controllers.md; answer-timeout sets the wait)";
}

}  // namespace tb::run
