#pragma once
// Where the runner's files are written. A report (result.json, the JUnit report, a picture) is
// written whole or not at all, so that no reader finds half of one, and a failed write is never
// taken for a written file. A path that names a device or a pipe, directly or through a link, is
// written as a stream (so /dev/null is a sink and /dev/full fails as it should) and never
// replaced by a file; a directory, a socket or a block device is refused. Opening a pipe that
// nothing reads fails at once instead of waiting for a reader.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tb::run {

// Writes `bytes` as the file at `path`. On failure returns false with the reason in *why (the
// system's own where it gave one) and leaves any earlier file as it was.
bool writeOutputFile(const QString& path, const QByteArray& bytes, QString* why = nullptr);

// Opens `path` for writing from its start, created or emptied, as a stream (for a file written
// bit by bit, as the trace is). False with the reason in *why when it cannot be.
bool openOutputStream(QFile& file, const QString& path, QString* why = nullptr);

// Why `path` cannot be written: it names something else than a regular file, a character device
// or a pipe (a directory, a socket, a block device). Empty when it can be tried, also when
// nothing is there yet.
QString unwritableKind(const QString& path);

}  // namespace tb::run
