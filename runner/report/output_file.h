#pragma once
// Where the runner's reports are written (result.json, the JUnit report, the pictures): whole or
// not at all, so that no reader finds half of one, and a failed write is never taken for a
// written file.

#include <QByteArray>
#include <QString>

namespace tb::run {

// Writes `bytes` as the file at `path`. On failure returns false with the reason in *why (the
// system's own where it gave one) and leaves any earlier file as it was.
bool writeOutputFile(const QString& path, const QByteArray& bytes, QString* why = nullptr);

}  // namespace tb::run
