#pragma once
// What paces a run in lockstep: after a cycle that wrote inp.txt, the next one begins once the
// controller has answered with an out.txt. A controller that does not answer within the answer
// timeout costs a cycle without a command; a few of those in a row end the run, since such a
// controller is not taking part in lockstep at all. An answer that comes after its timeout
// still belongs to its own inp.txt: the next inp.txt waits for it, up to one more timeout,
// and it is dropped unread, so that it is never taken for the answer to a later inp.txt.

#include <QString>
#include <chrono>
#include <functional>
#include <string>

#include "runner/run/answer_watcher.h"
#include "runner/scenario/run_clock.h"

namespace tb::run {

// Unanswered cycles in a row that fail the run.
inline constexpr int kUnansweredInARow = 5;
// What a controller's first answer after its start may take on the wall clock, however short the
// answer timeout: an interpreter, a virtual machine or a PLC runtime may need seconds to start.
inline constexpr std::chrono::milliseconds kStartUpAllowance{10000};

class LockstepPacing {
public:
    LockstepPacing(const QString& exchangeDir, AnswerTimeout timeout);

    // Empty, or why the exchange directory cannot be watched.
    const QString& error() const { return watcher_.error(); }

    // The controller was started or started again: its next answer may take the start-up
    // allowance.
    void controllerStarted() { starting_ = true; }
    // Removes an answer in place, unread: a controller killed may or may not have answered.
    void dropAnswer() { watcher_.dropAnswer(); }

    // Late: it came after the timeout, and was dropped; like Missing, the inp.txt went
    // unanswered.
    enum class Answer { Given, Missing, Late, Stopped };
    // Waits for the answer to the inp.txt just written; Stopped when `stopWhen` held first.
    Answer await(const std::function<bool()>& stopWhen);
    // Of an answer given: whether it was written in place, rather than renamed or linked in.
    bool answerWrittenInPlace() const { return watcher_.answerWrittenInPlace(); }

    // After a cycle that asked the controller nothing (the link frozen: no new inp.txt): the
    // cycle's period passes on the wall clock too, as on the bench alone, since a controller can
    // tell inputs that stopped coming only by the wall clock. Ends early when `stopWhen` holds.
    void idle(std::chrono::milliseconds period, const std::function<bool()>& stopWhen);

    long unansweredInARow() const { return inARow_; }
    // Of those, how many were answered late.
    long lateInARow() const { return lateInARow_; }
    // Why the run cannot go on, once kUnansweredInARow cycles in a row went unanswered.
    std::string failure() const;

private:
    // After a time-out: the late answer to the same inp.txt, waited for and dropped.
    Answer awaitLate(const std::function<bool()>& stopWhen);

    AnswerWatcher watcher_;
    AnswerTimeout timeout_;
    bool starting_ = true;
    long inARow_ = 0;
    long lateInARow_ = 0;
    bool symbolicLinkSeen_ = false;  // since the last answer
};

}  // namespace tb::run
