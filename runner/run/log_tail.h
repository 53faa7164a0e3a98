#pragma once
// The last lines of a log, for a report: what a controller or a run printed before it ended.

#include <QString>
#include <QStringList>

namespace tb::run {

// The last `count` lines of the file at `path`, blank lines at the end left out; none when it
// cannot be read.
QStringList lastLogLines(const QString& path, int count);

}  // namespace tb::run
