#include "runner/run/log_tail.h"

#include <QFile>

namespace tb::run {

QStringList lastLogLines(const QString& path, int count) {
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly)) return {};
    // The tail is enough; a controller may have written megabytes.
    constexpr qint64 kTail = 16 * 1024;
    if (log.size() > kTail) log.seek(log.size() - kTail);
    QStringList lines = QString::fromUtf8(log.readAll()).split('\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    return lines.mid(std::max<qsizetype>(0, lines.size() - count));
}

}  // namespace tb::run
