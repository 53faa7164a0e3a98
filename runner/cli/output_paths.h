#pragma once
// The places an invocation writes to, looked at before anything runs, so that a mistake in a
// path is a clear message and not a lost report after an hour of runs.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tb::run {

// Makes `dir` with its missing parents. False with why in *why: what stands in the way ("a file,
// not a directory", "a link to X, which does not exist") or the system's reason.
bool makeDirectory(const QString& dir, QString* why);

// Why a report cannot be written at `path`: it names a directory, a socket or a block device, or
// a file where none can be written. Empty when it can; a device or a pipe is written as a stream.
QString reportPathProblem(const QString& path);

// Whether a and b name one and the same file (also through links or hard links).
bool sameFile(const QString& a, const QString& b);

// The first `bytes` bytes of a regular file, read without waiting on anything else; empty for
// anything else or a file that cannot be read.
QByteArray startOfFile(const QString& path, qsizetype bytes);

// Why what `path` names in a run's folder may not be removed to make room for the run's own file:
// it is a link, a directory, a device or a pipe, and not a file an earlier run wrote. Empty when
// nothing is there or a regular file is.
QString earlierRunFileProblem(const QString& path);

}  // namespace tb::run
