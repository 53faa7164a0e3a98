#pragma once
// Files a run reads or writes where others can put things: the controller writes into the run's
// folder, a scenario names any path. No open here waits (a FIFO or a device is refused, not
// waited on) and what is not a regular file is never read, written or replaced.

#include <QFile>
#include <QString>

namespace tb::run {

// Opens the regular file at `path` to read. A symbolic link is followed only with `followLinks`.
// False, with the reason in *why, otherwise.
bool openRegularToRead(QFile& file, const QString& path, bool followLinks, QString* why);

// Creates, or empties, the regular file `relative` below `directory` to write, making the folders
// between. No symbolic link is followed on the way, so the file stays inside `directory`. False,
// with the reason in *why, otherwise.
bool createRegularBelow(QFile& file, const QString& directory, const QString& relative, QString* why);

}  // namespace tb::run
