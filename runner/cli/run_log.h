#pragma once
// A child's output, read by the batch as it comes: copied into the run's runner.log and its end
// kept, so that a run that leaves no result is reported with its last words even when the log
// could not be written (on a full disk, say).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace tb::run {

class RunLog {
public:
    explicit RunLog(const QString& path);

    void append(const QByteArray& output);

    // The last `count` lines of the output, blank lines at the end left out.
    QStringList lastLines(int count) const;

    // "path: why" once the log could not be written; empty while all went to the file.
    QString error() const { return error_; }

private:
    QFile file_;
    QString path_;
    QString error_;
    QByteArray tail_;
};

}  // namespace tb::run
