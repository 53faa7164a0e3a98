#pragma once
// A run asked to stop (TERM, INT, HUP) ends through its event loop: the window closes, the
// controller is stopped and the files are written. A run stuck where the event loop is never
// reached again, in a system call that does not return, would not end at all: once `grace` has
// passed after the first such signal, a thread of its own ends every process below the run and
// then the run, with exit status 128 + the signal's number.

#include <chrono>
#include <initializer_list>
#include <thread>
#include <vector>

#include <signal.h>

namespace tb::run {

class StopDeadline {
public:
    // The handlers already set for `signalNumbers` (such as a UnixSignalWatcher's) still run
    // first. One deadline at a time.
    StopDeadline(std::initializer_list<int> signalNumbers, std::chrono::milliseconds grace);
    // The run ended in time: the handlers set before come back, and the thread goes.
    ~StopDeadline();
    StopDeadline(const StopDeadline&) = delete;
    StopDeadline& operator=(const StopDeadline&) = delete;

private:
    void watch(std::chrono::milliseconds grace);

    struct Watched {
        int signalNumber;
        struct sigaction previous;
    };
    std::vector<Watched> watched_;
    int wake_[2] = {-1, -1};  // [1] written by the handler (the signal's number) and by the destructor (0)
    std::thread thread_;
};

}  // namespace tb::run
