#pragma once
// The reports' files (result.json, the JUnit report) are written here, whole or not at all, so
// that no reader ever finds half a report.

#include <QByteArray>
#include <QString>

namespace tb::run {

// Writes `bytes` as the file at `path`. On failure returns false with "path: why" in *error and
// leaves any earlier file as it was.
bool writeOutputFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace tb::run
