#pragma once
// The places an invocation writes to, looked at before anything runs, so that a mistake in a
// path is a clear message and not a lost report after an hour of runs.

#include <QString>

namespace tb::run {

// Makes `dir` with its missing parents. False with why in *why: what stands in the way ("a file,
// not a directory", "a link to X, which does not exist") or the system's reason.
bool makeDirectory(const QString& dir, QString* why);

}  // namespace tb::run
