#pragma once
// A picture written as a PNG file whole or not at all, so that no reader finds half a file.

#include <QImage>
#include <QString>

namespace tb::run {

// False, with why in *why, when the file could not be written; an earlier file stays then.
bool savePng(const QImage& image, const QString& path, QString* why);

}  // namespace tb::run
