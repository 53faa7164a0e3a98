/*
 * Looks at output paths and answers with a reason in words, where an empty string means no
 * objection. The checks build on one another: namedReportProblem compares files by identity, then
 * looks at the content already there, and leaves the question of writing to reportPathProblem.
 * Each answer holds only for the moment it is given, since nothing stays open or locked
 * afterwards. makeDirectory is the one function here that leaves something new on disk.
 */
#include "runner/files/output_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <fcntl.h>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/files/output_file.h"

namespace tb::run {

namespace {

// Needs a mode from lstat to tell a link. Callers rule out regular files first, as whatever is
// left over counts as a device.
QString kindName(mode_t mode) {
    if (S_ISLNK(mode)) return QStringLiteral("a link");
    if (S_ISDIR(mode)) return QStringLiteral("a directory");
    if (S_ISFIFO(mode)) return QStringLiteral("a pipe");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

// The file that a report written at `path` replaces, or makes: links are followed.
QFileInfo reportFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) return QFileInfo(info.canonicalFilePath());
    // exists() looks through links, so a link whose target is missing arrives here and is answered
    // with that target.
    return info.isSymLink() ? QFileInfo(info.symLinkTarget()) : info;
}

}  // namespace

bool makeDirectory(const QString& dir, QString* why) {
    namespace fs = std::filesystem;
    const fs::path path = dir.toStdString();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // status() follows the link and symlink_status() does not; together they find a link that
    // leads nowhere, so the message can name its target.
    if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(status)) {
        *why = QStringLiteral("a link to %1, which does not exist").arg(QString::fromStdString(fs::read_symlink(path, ec).string()));
        return false;
    }
    if (fs::exists(status) && !fs::is_directory(status)) {
        *why = fs::is_regular_file(status) ? QStringLiteral("a file, not a directory") : QStringLiteral("not a directory");
        return false;
    }
    fs::create_directories(path, ec);
    if (ec) *why = QString::fromStdString(ec.message());
    // The error code decides, because create_directories also returns false when the directory was
    // already there.
    return !ec;
}

QString reportPathProblem(const QString& path) {
    if (const QString kind = unwritableKind(path); !kind.isEmpty()) return kind;
    struct stat st;
    const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    // A device or pipe gets no new file beside it, so its folder need not be writable.
    if (exists && !S_ISREG(st.st_mode)) return {};
    // A report replaces its file by a new one made beside it.
    const QFileInfo target = reportFile(path);
    // Renaming over a file asks for rights on the folder only, so the file's own permission is
    // checked separately.
    if (exists && !target.isWritable()) return QStringLiteral("not writable");
    // Really creating a file is the test; the probe removes itself when it goes out of scope.
    QTemporaryFile probe(target.absoluteDir().filePath(QStringLiteral(".tracker-bench-run-XXXXXX")));
    if (!probe.open()) return QStringLiteral("cannot write into %1: %2").arg(target.absolutePath(), probe.errorString());
    return {};
}

bool sameFile(const QString& a, const QString& b) {
    // Device and inode together identify a file. If either path cannot be looked up the answer is
    // false, even for two equal spellings.
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QByteArray startOfFile(const QString& path, qsizetype bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    QByteArray start;
    struct stat st;
    // Asked of the open descriptor, so the file checked is the one read. Non-blocking opening
    // keeps a pipe without a writer from holding things up before this.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        start.resize(bytes);
        const ssize_t n = ::read(fd, start.data(), static_cast<std::size_t>(bytes));
        // Cut to what was read: a 100-byte file asked for 4096 gives 100 bytes, and a failed read
        // gives none.
        start.resize(n > 0 ? n : 0);
    }
    ::close(fd);
    return start;
}

QString earlierRunFileProblem(const QString& path) {
    struct stat st;
    // lstat sees the link itself, so even a link to a regular file is refused.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return kindName(st.st_mode);
}

QString outFileProblem(const QString& path, const QStringList& scenarios) {
    // Comes first because a scenario is usually a regular file, which the check below would let
    // pass.
    for (const QString& scenario : scenarios)
        if (sameFile(path, scenario)) return QStringLiteral("one of the scenario files");
    return earlierRunFileProblem(path);
}

QString resolvedPath(const QString& path) {
    const QFileInfo info(path);
    // Only the directory is resolved; the last name is kept even if it is a link. With /tmp/a
    // linking to /tmp/b, /tmp/a/r.html becomes /tmp/b/r.html.
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir(dir).filePath(info.fileName());
}

QString namedReportProblem(const QString& path, const QStringList& inputs, const QString& inputsAre,
                           const QString& what, bool (*isOwn)(const QByteArray& start), const QString& option) {
    // section() takes the last word of `what`: "a JUnit report" gives "the report's file".
    const QString rightForm =
        option.isEmpty() ? QString()
                         : QStringLiteral("; give the %1's file as %2=FILE, or as %2 FILE before the scenarios")
                               .arg(what.section(' ', -1), option);
    for (const QString& input : inputs)
        if (sameFile(path, input)) return inputsAre + rightForm;
    // Enough to hold the start of any report's first element.
    constexpr qsizetype kReportStart = 4096;
    const QByteArray start = startOfFile(path, kReportStart);
    // An empty start means a missing, empty, unreadable or non-regular file; there is no content
    // to protect or judge, so reportPathProblem decides.
    if (!start.isEmpty() && !isOwn(start))
        return "already there, and not " + what + " of tracker-bench-run, so it is left alone" + rightForm;
    return reportPathProblem(path);
}

}  // namespace tb::run
