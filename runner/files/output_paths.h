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

// Why the runner's own file in --out (results.json, report.html) may not replace what is at
// `path`: it is one of the scenario files, or earlierRunFileProblem() says why. Empty when it may.
QString outFileProblem(const QString& path, const QStringList& scenarios);

// A path as the system resolves it: its directory's links followed where that directory exists,
// so that two spellings of one place compare equal before the file is there.
QString resolvedPath(const QString& path);

// Why a report named on the command line (`--junit FILE`, `--html FILE`) may not go to `path`. It
// replaces only a report of its own kind, which `isOwn` tells from the file's first bytes, so
// that one of the invocation's `inputs` right after the option (as a shell's *.yaml puts it) or
// anything else a user keeps there stays as it is. `inputsAre` names the inputs ("one of the
// scenario files"), `what` the report ("a JUnit report"); with an `option`, the message ends
// with how to give the option so that it takes the file meant.
QString namedReportProblem(const QString& path, const QStringList& inputs, const QString& inputsAre,
                           const QString& what, bool (*isOwn)(const QByteArray& start), const QString& option = {});

}  // namespace tb::run
