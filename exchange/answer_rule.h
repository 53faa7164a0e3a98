#pragma once
// What answers an inp.txt in lockstep: an out.txt put in place after the bench wrote that
// inp.txt, and complete. Renamed in, linked in, or written in place and closed; a file created
// in place is being written until its writer closes it, however much it already holds, and a
// symbolic link is never one. The rule follows the directory's events in the order they
// happened, so an answer to an earlier inp.txt, or an out.txt the bench left in place (an empty
// one), does not answer a later one.

#include <filesystem>

#include "exchange/directory_watcher.h"

namespace tb {

class AnswerRule {
public:
    explicit AnswerRule(std::filesystem::path outputPath) : outputPath_(std::move(outputPath)) {}

    // Every event of a watch with the Inputs and Answers interests, oldest first.
    void take(ExchangeEvent e);

    enum class Answer { None, Given, SymbolicLink };
    // Whether out.txt, as it is now, answers the inp.txt written last.
    Answer look() const;

    // Of an answer given: whether it was written in place (opened at out.txt, written and
    // closed) rather than renamed or linked in.
    bool writtenInPlace() const { return state_ == State::Closed; }
    // Of an answer given: whether it was taken for linked in, no writer holding it open. A
    // writer's close is told before it lets go of the file, so once the events pending have
    // been taken again, one still taken for linked in was.
    bool takenForLinkedIn() const { return state_ == State::Created && !eventsLost_; }

    // The answer was waited for: from now on only an out.txt put in place after the next
    // inp.txt answers. Until the first call, any out.txt put in place since the watch began
    // counts, as a controller may answer before the bench's first inp.txt is seen.
    void waitEnded() { firstWait_ = false; }
    // The answer given was taken (or dropped): it answers nothing more.
    void answerTaken() { state_ = State::None; }

private:
    enum class State {
        None,     // nothing put in place since the last inp.txt
        Created,  // a new out.txt: linked in, or still being written
        Closed,   // written in place and closed
        MovedIn,  // renamed in
    };

    std::filesystem::path outputPath_;
    State state_ = State::None;
    bool firstWait_ = true;
    bool eventsLost_ = false;  // the order is lost: any regular out.txt in place counts
};

}  // namespace tb
