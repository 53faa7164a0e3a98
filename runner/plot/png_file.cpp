/*
 * Encodes the picture into memory first and hands writeOutputFile() only finished bytes, so a
 * failed encoding returns before anything is written to the path.
 */
#include "runner/plot/png_file.h"

#include <QBuffer>
#include <QImageWriter>

#include "runner/files/output_file.h"

namespace tb::run {

bool savePng(const QImage& image, const QString& path, QString* why) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        if (why) *why = writer.errorString();
        return false;
    }
    return writeOutputFile(path, png, why);
}

}  // namespace tb::run
