/*
 * Picks the folder that a run's exchange directory goes under, by trying the candidates in order
 * and taking the first that passes. Each refusal's reason is gathered, so that a fall back to the
 * temporary folder can be explained.
 */
#include "runner/run/exchange_root.h"

#include <QDir>
#include <QFileInfo>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tb::run {

bool isWritableTmpfs(const QString& path, QString* why) {
    const QFileInfo info(path);
    struct statfs fs {};
    // The first test that fails gives the reason, and the order matters: `fs` holds a type only
    // once statfs has succeeded. Making entries in a folder takes search permission as well as
    // write, hence both in access.
    if (!info.isDir()) *why = path + " is no folder";
    else if (::statfs(QFile::encodeName(path).constData(), &fs) != 0) *why = path + " cannot be looked at";
    else if (fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC) *why = path + " is not on a tmpfs";
    else if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0) *why = path + " may not be written";
    else return true;
    return false;
}

QStringList tmpfsCandidates() {
    QStringList candidates{QStringLiteral("/dev/shm")};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) candidates << runtime;
    return candidates;
}

ExchangeRoot chooseExchangeRoot(bool onTmpfs, const QStringList& candidates) {
    const QString temp = QDir::tempPath();
    if (!onTmpfs) return {temp, "exchange directory under " + temp + " ($TMPDIR), as asked"};
    QStringList whyNot;
    for (const QString& candidate : candidates) {
        QString why;
        if (isWritableTmpfs(candidate, &why)) return {candidate, "exchange directory on the tmpfs " + candidate};
        whyNot << why;
    }
    return {temp, "exchange directory under " + temp + " ($TMPDIR), since no tmpfs could be used: " + whyNot.join("; ")};
}

}  // namespace tb::run
