#include "runner/plot/png_file.h"

#include <QImageWriter>
#include <QSaveFile>

namespace tb::run {

bool savePng(const QImage& image, const QString& path, QString* why) {
    auto fail = [&](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) return fail(writer.errorString());
    if (!file.commit()) return fail(file.errorString());
    return true;
}

}  // namespace tb::run
