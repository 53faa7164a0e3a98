/*
 * Keeps a child's output twice: in full in a file, and its last 16 KiB in memory. The two are
 * independent, so lastLines still answers after the file has failed.
 */
#include "runner/cli/run_log.h"

#include "runner/files/output_file.h"

namespace tb::run {

namespace {

// Enough for the last lines of any message the child prints.
constexpr qsizetype kTailBytes = 16 * 1024;

}  // namespace

RunLog::RunLog(const QString& path) : path_(path) {
    if (QString why; !openOutputStream(file_, path, &why)) error_ = path + QStringLiteral(": ") + why;
}

void RunLog::append(const QByteArray& output) {
    // The first failure is final: once error_ is set, the file is not written again.
    if (error_.isEmpty() && file_.write(output) != output.size()) {
        error_ = path_ + QStringLiteral(": ") + file_.errorString();
        file_.close();
    }
    tail_ += output;
    if (tail_.size() > kTailBytes) tail_.remove(0, tail_.size() - kTailBytes);
}

QStringList RunLog::lastLines(int count) const {
    QStringList lines = QString::fromUtf8(tail_).split('\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    // With fewer than `count` lines the start is clamped to 0 and all are returned.
    return lines.mid(std::max<qsizetype>(0, lines.size() - count));
}

}  // namespace tb::run
