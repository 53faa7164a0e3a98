#include "exchange/answer_rule.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tb {
namespace {

enum class Writers { None, Some, Unknown };

// Whether a process holds the file at `path` (the one lstat found, `named`) open for writing.
// The kernel grants a read lease only while none does; the lease is let go at once, and taken
// with no owner to signal. Unknown where the file system grants no leases, or not to this
// process (a file of another user's): then the file is taken as it stands. A file replaced
// meanwhile counts as held: the change is told by an event of its own, and looked at then.
Writers writersOf(const std::filesystem::path& path, const struct stat& named) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Writers::Some;
    struct stat opened {};
    Writers writers = Writers::Some;
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            writers = Writers::None;
        } else if (errno != EAGAIN) {
            writers = Writers::Unknown;
        }
    }
    ::close(fd);
    return writers;
}

}  // namespace

void AnswerRule::take(ExchangeEvent e) {
    switch (e) {
        case ExchangeEvent::InputsPut:
            if (!firstWait_) state_ = State::None;
            eventsLost_ = false;
            return;
        case ExchangeEvent::OutputCreated: state_ = State::Created; return;
        case ExchangeEvent::OutputMovedIn: state_ = State::MovedIn; return;
        case ExchangeEvent::OutputClosed: state_ = State::Closed; return;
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
    // A file renamed in, or closed after writing, is complete by its event. One created is
    // empty until its writer writes, and is still being written while its writer holds it
    // open; a file linked in has its content already, and no writer.
    if (state_ != State::Created && !eventsLost_) return Answer::Given;
    if (state_ == State::Created && !eventsLost_ && st.st_size == 0) return Answer::None;
    return writersOf(outputPath_, st) == Writers::Some ? Answer::None : Answer::Given;
}

}  // namespace tb
