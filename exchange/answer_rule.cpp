#include "exchange/answer_rule.h"

#include <sys/stat.h>

namespace tb {

void AnswerRule::take(ExchangeEvent e) {
    switch (e) {
        case ExchangeEvent::InputsPut:
            if (!firstWait_) state_ = State::None;
            eventsLost_ = false;
            return;
        case ExchangeEvent::OutputCreated: state_ = State::Created; return;
        case ExchangeEvent::OutputMovedIn:
        case ExchangeEvent::OutputClosed: state_ = State::Complete; return;
        case ExchangeEvent::OutputGone: state_ = State::None; return;
        case ExchangeEvent::EventsLost: eventsLost_ = true; return;
        case ExchangeEvent::DirectoryGone: return;
    }
}

AnswerRule::Answer AnswerRule::look() const {
    if (state_ == State::None && !eventsLost_) return Answer::None;
    struct stat st {};
    // Gone again (read by the bench), or something else put in its place: no answer.
    if (::lstat(outputPath_.c_str(), &st) != 0) return Answer::None;
    if (S_ISLNK(st.st_mode)) return Answer::SymbolicLink;
    if (!S_ISREG(st.st_mode)) return Answer::None;
    // A file created to be written is empty until its writer writes: its close completes it. A
    // file linked in has its content already.
    if (state_ == State::Created && !eventsLost_ && st.st_size == 0) return Answer::None;
    return Answer::Given;
}

}  // namespace tb
