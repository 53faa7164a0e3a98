#include "runner/report/output_file.h"

#include <QSaveFile>

namespace tb::run {

namespace {

bool fail(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

bool writeOutputFile(const QString& path, const QByteArray& bytes, QString* why) {
    // A new file renamed over the old one once it is whole. A save file commits even after a
    // failed write, so every write and the flush are checked first.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(why, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(why, reason);
    }
    if (!file.commit()) return fail(why, file.errorString());
    return true;
}

}  // namespace tb::run
