#pragma once
// Where a run's fresh exchange directory is made. In lockstep every cycle creates and removes
// two files there, which on a disk costs a fresh inode each time and on a tmpfs nothing but
// memory: so a tmpfs is taken when one is at hand (/dev/shm, else $XDG_RUNTIME_DIR), unless the
// runs are asked to follow $TMPDIR as the system's temporary files do.

#include <QString>
#include <QStringList>

namespace tb::run {

struct ExchangeRoot {
    QString path;  // the folder the fresh directory goes under
    // What runner.log says of the choice: the tmpfs taken, or why $TMPDIR was taken instead.
    QString why;
};

// The tmpfs folders looked at, in order: /dev/shm, then $XDG_RUNTIME_DIR when it is set.
QStringList tmpfsCandidates();

// The first of `candidates` that is a writable tmpfs, or else $TMPDIR (or /tmp); `onTmpfs` false:
// $TMPDIR as it stands.
ExchangeRoot chooseExchangeRoot(bool onTmpfs, const QStringList& candidates = tmpfsCandidates());

// Whether `path` is a folder on a tmpfs (or ramfs) that this process may create entries in;
// otherwise why not, in `why`.
bool isWritableTmpfs(const QString& path, QString* why);

}  // namespace tb::run
