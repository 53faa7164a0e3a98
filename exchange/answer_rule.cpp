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
        case ExchangeEvent::OutputOpened:
            // Created and then opened: written in place. Opened once in place: maybe written again.
            if (state_ != State::None) state_ = State::Writing;
            return;
        case ExchangeEvent::OutputMovedIn:
        case ExchangeEvent::OutputClosed: state_ = State::Complete; return;
        case ExchangeEvent::OutputGone: state_ = State::None; return;
        case ExchangeEvent::EventsLost: eventsLost_ = true; return;
        case ExchangeEvent::DirectoryGone: return;
    }
}

AnswerRule::Answer AnswerRule::look(const std::function<void()>& takePending) {
    if (state_ == State::None && !eventsLost_) return Answer::None;
    struct stat st {};
    if (::lstat(outputPath_.c_str(), &st) != 0) return Answer::None;
    if (S_ISLNK(st.st_mode)) return Answer::SymbolicLink;
    if (!S_ISREG(st.st_mode)) return Answer::None;
    if (eventsLost_) return Answer::Given;
    if (state_ == State::Created) {
        // Content in a file just created means its open was queued before this look: the
        // events pending now tell a write in place (an open) from a link (none).
        if (st.st_size == 0) return Answer::None;
        takePending();
    }
    return state_ == State::Complete || state_ == State::Created ? Answer::Given : Answer::None;
}

}  // namespace tb
