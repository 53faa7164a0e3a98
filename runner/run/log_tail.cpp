#include "runner/run/log_tail.h"

#include <QFile>
#include <QFileInfo>

#include "runner/files/regular_file.h"

namespace tb::run {

namespace {

// Control characters would cut a message (NUL) or act on the terminal that shows it (ESC): they
// are shown as escapes instead. A tab stays; the CR of a CR LF line end goes.
QString printable(QString line) {
    if (line.endsWith('\r')) line.chop(1);
    QString shown;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if ((u >= 0x20 && u != 0x7f) || u == '\t') shown += c;
        else if (u == 0) shown += QStringLiteral("\\0");
        else shown += QStringLiteral("\\x%1").arg(u, 2, 16, QChar('0'));
    }
    return shown;
}

}  // namespace

QStringList lastLines(QByteArrayView text, int count) {
    QStringList lines = QString::fromUtf8(text.last(std::min(kLastLinesBytes, text.size()))).split('\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    lines = lines.mid(std::max<qsizetype>(0, lines.size() - count));
    for (QString& line : lines) line = printable(line);
    return lines;
}

QStringList lastLogLines(const QString& path, int count) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return {};
    QFile log;
    QString why;
    if (!openRegularToRead(log, path, false, &why)) return {"(" + path + " not read: " + why + ")"};
    if (log.size() > kLastLinesBytes) log.seek(log.size() - kLastLinesBytes);
    return lastLines(log.readAll(), count);
}

}  // namespace tb::run
