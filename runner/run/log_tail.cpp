#include "runner/run/log_tail.h"

#include <QFile>
#include <QFileInfo>

#include "runner/run/regular_file.h"

namespace tb::run {

QStringList lastLines(const QByteArray& text, int count) {
    QStringList lines = QString::fromUtf8(text).split('\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    return lines.mid(std::max<qsizetype>(0, lines.size() - count));
}

QStringList lastLogLines(const QString& path, int count) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return {};
    QFile log;
    QString why;
    if (!openRegularToRead(log, path, false, &why)) return {"(" + path + " not read: " + why + ")"};
    // The tail is enough; a controller may have written megabytes.
    constexpr qint64 kTail = 16 * 1024;
    if (log.size() > kTail) log.seek(log.size() - kTail);
    return lastLines(log.readAll(), count);
}

}  // namespace tb::run
