#include "runner/run/controller_log.h"

#include <algorithm>

#include "runner/run/log_tail.h"
#include "runner/files/regular_file.h"

namespace tb::run {

bool ControllerLog::open(const QString& directory, const QString& name, QString* why) {
    QString reason;
    if (createRegularBelow(file_, directory, name, &reason)) return true;
    error_ = name + ": " + reason;
    if (why) *why = error_;
    return false;
}

void ControllerLog::write(QByteArrayView bytes) {
    if (!error_.isEmpty() || bytes.isEmpty()) return;
    if (file_.write(bytes.data(), bytes.size()) != bytes.size()) error_ = file_.errorString();
}

void ControllerLog::append(QByteArrayView output) {
    if (!file_.isOpen()) return;
    const qint64 toHead = std::clamp<qint64>(headBytes_ - printed_, 0, output.size());
    write(output.first(toHead));
    printed_ += output.size();
    // Enough for the file's tail and for the report's last lines; trimmed only once it holds
    // twice that, so that each byte is moved about once.
    const qint64 kept = std::max<qint64>(tailBytes_, kLastLinesBytes);
    tail_.append(output);
    if (tail_.size() > 2 * kept) tail_.remove(0, tail_.size() - kept);
}

bool ControllerLog::close() {
    if (!file_.isOpen()) return error_.isEmpty();
    const qint64 past = printed_ - headBytes_;  // bytes printed after the head
    if (past > tailBytes_) {
        write(QStringLiteral("\n[... %1 bytes left out ...]\n").arg(past - tailBytes_).toUtf8());
        write(QByteArrayView(tail_).last(tailBytes_));
    } else if (past > 0) {
        write(QByteArrayView(tail_).last(past));
    }
    if (!file_.flush() && error_.isEmpty()) error_ = file_.errorString();
    file_.close();
    return error_.isEmpty();
}

QStringList ControllerLog::lastLines(int count) const { return tb::run::lastLines(tail_, count); }

}  // namespace tb::run
