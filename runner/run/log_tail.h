#pragma once
// The last lines of a log, for a report: what a controller or a run printed before it ended.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace tb::run {

// How much of a log's end its last lines are looked for in: a controller may have printed
// megabytes.
inline constexpr qsizetype kLastLinesBytes = 16 * 1024;

// The last `count` lines of `text`, from its last kLastLinesBytes, blank lines at the end left
// out, control characters shown as escapes ("\0", "\x1b").
QStringList lastLines(QByteArrayView text, int count);

// The same of the file at `path`. A missing file gives no lines. One that is
// not a regular file (a controller may have put a FIFO or a link in its place) is not read: the
// one line then says why.
QStringList lastLogLines(const QString& path, int count);

}  // namespace tb::run
