#pragma once
// Unix signals turned into calls on the event loop. The handler only writes the signal's
// number to a socket; a notifier on the socket's other end makes the call once the event loop
// gets to it, where anything may be done. Any program with a Qt event loop can use it, for
// example to stop cleanly on TERM.

#include <signal.h>

#include <QSocketNotifier>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tb {

class UnixSignalWatcher {
public:
    // From now on each of `signalNumbers` calls `onSignal` with its number on this thread's
    // event loop instead of taking its usual action. Needs a QCoreApplication.
    UnixSignalWatcher(std::initializer_list<int> signalNumbers, std::function<void(int)> onSignal);
    // Gives the signals back the actions they had before; a watcher made earlier for the same
    // signal gets them again.
    ~UnixSignalWatcher();
    UnixSignalWatcher(const UnixSignalWatcher&) = delete;
    UnixSignalWatcher& operator=(const UnixSignalWatcher&) = delete;

    // False when the socket or a signal's handler could not be set up.
    bool isValid() const { return valid_; }

private:
    struct Watched {
        int signalNumber;
        struct sigaction previousAction;
        int previousSocket;
    };
    void readPending();

    int sockets_[2] = {-1, -1};  // [0] written by the handler, [1] read on the event loop
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<Watched> watched_;
    std::function<void(int)> onSignal_;
    bool valid_ = false;
};

}  // namespace tb
