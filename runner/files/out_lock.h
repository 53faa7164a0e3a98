#pragma once
// An invocation's hold on its --out folder, so that two invocations never mix their runs' files
// in one folder. The hold is a lock on a file in the folder, which the system gives up however
// the process ends; the file names the holder's process id for the message of the next one.

#include <QString>

namespace tb::run {

class OutLock {
public:
    OutLock() = default;
    ~OutLock();
    OutLock(const OutLock&) = delete;
    OutLock& operator=(const OutLock&) = delete;

    // Takes the lock on the existing folder `dir`. False with why in *why when another
    // invocation holds it, or when the lock file cannot be made or written (as in a folder where
    // nothing can be written).
    bool take(const QString& dir, QString* why);

    // The lock file's name in the folder.
    static constexpr char kFileName[] = ".tracker-bench-run.lock";

private:
    int fd_ = -1;
};

}  // namespace tb::run
