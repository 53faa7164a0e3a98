/*
 * Claims an output folder by opening a lock file in it, taking an exclusive lock without waiting,
 * and only then writing the process id. That order lets an invocation that loses the race still
 * read the holder's id for its message. The lock lasts while fd_ is open, so the object must
 * outlive the work done in the folder.
 */
#include "runner/files/out_lock.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/files/file_reasons.h"

namespace tb::run {

OutLock::~OutLock() {
    // The file itself stays behind: the lock marks the folder as taken, not the file's presence.
    if (fd_ >= 0) ::close(fd_);
}

bool OutLock::take(const QString& dir, QString* why) {
    const QString path = QDir(dir).filePath(QLatin1String(kFileName));
    // Not through a link, and not waiting on a pipe someone put in its place; not handed to the
    // runs' processes either.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        *why = QStringLiteral("cannot write into %1: %2").arg(dir, systemReason());
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = QStringLiteral("%1: not a regular file").arg(path);
        return false;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            *why = QStringLiteral("cannot lock %1: %2").arg(path, systemReason());
            return false;
        }
        // The last byte stays zero. A holder that has locked but not yet written its id leaves
        // this empty, reported as "not known".
        char holder[32] = {};
        const ssize_t n = ::pread(fd_, holder, sizeof holder - 1, 0);
        const QString pid = QString::fromLatin1(holder, n > 0 ? n : 0).trimmed();
        *why = QStringLiteral("--out %1 is in use by another tracker-bench-run (pid %2); wait for it to end or "
                              "choose another --out")
                   .arg(dir, pid.isEmpty() ? QStringLiteral("not known") : pid);
        return false;
    }
    const std::string pid = std::to_string(::getpid()) + '\n';
    // Emptied first, or a shorter id would keep the old one's tail: "812" written over "40913"
    // would leave a second line "3".
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        *why = QStringLiteral("cannot write into %1: %2").arg(dir, systemReason());
        return false;
    }
    return true;
}

}  // namespace tb::run
