#pragma once
// The last lines of a log, for a report: what a controller or a run printed before it ended.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tb::run {

// The last `count` lines of `text`, blank lines at the end left out, control characters shown as
// escapes ("\0", "\x1b").
QStringList lastLines(const QByteArray& text, int count);

// The same of the file at `path`, from its last 16 KiB. A missing file gives no lines. One that is
// not a regular file (a controller may have put a FIFO or a link in its place) is not read: the
// one line then says why.
QStringList lastLogLines(const QString& path, int count);

}  // namespace tb::run
