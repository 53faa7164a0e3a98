#include "runner/files/output_file.h"

#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/files/file_reasons.h"

namespace tb::run {

namespace {

// What the path names, through any links; false when nothing is there.
bool statOf(const QString& path, struct stat& st) { return ::stat(QFile::encodeName(path).constData(), &st) == 0; }

QString kindText(mode_t mode) {
    if (S_ISREG(mode) || S_ISCHR(mode) || S_ISFIFO(mode)) return {};
    if (S_ISDIR(mode)) return QStringLiteral("is a directory");
    if (S_ISSOCK(mode)) return QStringLiteral("is a socket");
    if (S_ISBLK(mode)) return QStringLiteral("is a block device");
    return QStringLiteral("is not a file");
}

bool writeAll(QFileDevice& file, const QByteArray& bytes) { return file.write(bytes) == bytes.size(); }

}  // namespace

QString unwritableKind(const QString& path) {
    struct stat st;
    return statOf(path, st) ? kindText(st.st_mode) : QString();
}

bool openOutputStream(QFile& file, const QString& path, QString* why) {
    // Without waiting for a pipe's reader; truncating leaves a device or a pipe as it is.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int errorNumber = errno;
        // For a pipe that no one reads the system says "No such device or address".
        struct stat st;
        if (errorNumber == ENXIO && statOf(path, st) && S_ISFIFO(st.st_mode))
            return fail(why, QStringLiteral("a pipe that nothing reads"));
        if (errorNumber == ENXIO && statOf(path, st)) return fail(why, kindText(st.st_mode));
        return fail(why, systemReason(errorNumber));
    }
    struct stat st;
    QString reason = ::fstat(fd, &st) == 0 ? kindText(st.st_mode) : systemReason(errno);
    if (reason.isEmpty()) {
        // Once open, a pipe is written as any program writes one: waiting while its reader catches up.
        if (S_ISFIFO(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) return true;
        reason = file.errorString();
    }
    ::close(fd);
    return fail(why, reason);
}

bool writeOutputFile(const QString& path, const QByteArray& bytes, QString* why) {
    struct stat st;
    if (statOf(path, st) && !S_ISREG(st.st_mode)) {
        if (const QString kind = kindText(st.st_mode); !kind.isEmpty()) return fail(why, kind);
        QFile stream;
        if (!openOutputStream(stream, path, why)) return false;
        if (!writeAll(stream, bytes)) return fail(why, stream.errorString());
        return true;
    }
    // A regular file, or none yet: a new file renamed over the old one once it is whole. A save
    // file commits even after a failed write, so every write and the flush are checked first.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(why, file.errorString());
    if (!writeAll(file, bytes) || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(why, reason);
    }
    if (!file.commit()) return fail(why, file.errorString());
    return true;
}

}  // namespace tb::run
