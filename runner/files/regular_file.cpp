#include "runner/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/files/file_reasons.h"

namespace tb::run {

namespace {

int refuse(QString* why, const QString& reason) { return fail(why, reason), -1; }

// O_NOFOLLOW meeting a link gives ELOOP: say what it met rather than "too many levels".
QString openReason(int error) {
    return error == ELOOP ? QStringLiteral("it is a symbolic link") : systemReason(error);
}

// Empty when `mode` is a regular file's; otherwise what it is instead.
QString notRegular(mode_t mode) {
    if (S_ISREG(mode)) return {};
    const char* kind = S_ISLNK(mode)                    ? "a symbolic link"
                       : S_ISDIR(mode)                  ? "a directory"
                       : S_ISFIFO(mode)                 ? "a FIFO"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                        : "something else";
    return QStringLiteral("it is %1, not a regular file").arg(QLatin1String(kind));
}

// `name` in the folder `dir` (or AT_FDCWD): refused before it is opened when it is anything but
// a regular file, so that no device is ever opened; looked at again once open, since it may have
// been replaced in between.
int openRegularAt(int dir, const QString& name, int flags, bool followLinks, bool empty, QString* why) {
    const QByteArray path = QFile::encodeName(name);
    struct stat st {};
    const int statFlags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::fstatat(dir, path.constData(), &st, statFlags) == 0) {
        if (const QString kind = notRegular(st.st_mode); !kind.isEmpty()) return refuse(why, kind);
    } else if (errno != ENOENT || !(flags & O_CREAT)) {
        return refuse(why, systemReason(errno));
    }
    const int fd = ::openat(dir, path.constData(), flags | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW), 0666);
    if (fd < 0) return refuse(why, openReason(errno));
    QString kind;
    if (::fstat(fd, &st) != 0) kind = systemReason(errno);
    else kind = notRegular(st.st_mode);
    if (kind.isEmpty() && empty && ::ftruncate(fd, 0) != 0) kind = systemReason(errno);
    if (!kind.isEmpty()) {
        ::close(fd);
        return refuse(why, kind);
    }
    // A regular file's reads and writes never wait for another process: the flag has done its job.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool adopt(QFile& file, int fd, QIODevice::OpenMode mode, QString* why) {
    if (fd < 0) return false;
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    return fail(why, file.errorString());
}

}  // namespace

bool openRegularToRead(QFile& file, const QString& path, bool followLinks, QString* why) {
    return adopt(file, openRegularAt(AT_FDCWD, path, O_RDONLY, followLinks, false, why), QIODevice::ReadOnly, why);
}

bool createRegularBelow(QFile& file, const QString& directory, const QString& relative, QString* why) {
    const QStringList parts = relative.split('/', Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral(".."))) return fail(why, relative + ": '..' would leave " + directory);
    int dir = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail(why, directory + ": " + systemReason(errno));
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts[i]);
        ::mkdirat(dir, name.constData(), 0777);  // an existing one is fine; opening it tells the rest
        const int next = ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        QString reason = next < 0 ? openReason(errno) : QString();
        // A link to a folder gives "not a directory" here: say that it is a link.
        struct stat st {};
        if (next < 0 && ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            reason = openReason(ELOOP);
        ::close(dir);
        if (next < 0) return fail(why, parts[i] + ": " + reason);
        dir = next;
    }
    const int fd = openRegularAt(dir, parts.value(parts.size() - 1), O_WRONLY | O_CREAT, false, true, why);
    ::close(dir);
    return adopt(file, fd, QIODevice::WriteOnly, why);
}

}  // namespace tb::run
