#pragma once
// Watches an exchange directory with inotify and tells, in the order they happened, of the
// changes to its two files. Nothing runs while the directory does not change: the descriptor
// is polled, or handed to an event loop, and read only when it is readable.

#include <filesystem>
#include <functional>
#include <string>

namespace tb {

enum class ExchangeEvent {
    InputsPut,      // inp.txt renamed into place, or closed after being written in place
    OutputCreated,  // a new out.txt: created to be written, or linked in
    OutputMovedIn,  // a file renamed onto out.txt
    OutputClosed,   // out.txt closed after being opened for writing
    OutputGone,     // out.txt deleted
    DirectoryGone,  // the directory itself was removed or moved: nothing more will be seen
    EventsLost,     // the kernel's queue overflowed: any of the above may have been lost
};

class DirectoryWatcher {
public:
    // What to be told of: each adds the events it needs (DirectoryGone and EventsLost always).
    enum Interest : unsigned {
        Inputs = 1,          // InputsPut
        Answers = 2,         // OutputCreated, OutputMovedIn, OutputClosed
        OutputRemovals = 4,  // OutputGone
    };

    DirectoryWatcher(const std::filesystem::path& directory, unsigned interests);
    ~DirectoryWatcher();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    // False, with the reason in error() (errno's value in errorNumber()), when the directory
    // cannot be watched.
    bool isValid() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    int errorNumber() const { return errorNumber_; }
    // Readable while events are pending.
    int fd() const { return fd_; }

    // Hands every pending event to `take`, oldest first, without waiting for more.
    void readEvents(const std::function<void(ExchangeEvent)>& take);

private:
    int fd_ = -1;
    std::string error_;
    int errorNumber_ = 0;
};

}  // namespace tb
