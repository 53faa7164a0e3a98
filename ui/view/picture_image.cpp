/*
 * Converts the stored pictures to QImage once, on the first request for any picture, and then
 * hands out references that stay valid until the program ends.
 */
#include "ui/view/picture_image.h"

#include "ui/pictures.h"

namespace tb {
namespace {

QImage toImage(const PixelImage& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        // Format_RGB32 stores one 32-bit QRgb per pixel, which makes the cast fit; qRgb sets the
        // alpha byte to opaque.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            const Rgb c = picture.at(x, y);
            line[x] = qRgb(c.r, c.g, c.b);
        }
    }
    return image;
}

}  // namespace

const QImage& pictureImage(Picture p) {
    static const QImage none;
    static const QImage cabinet = toImage(cabinetPicture());
    static const QImage moon = toImage(moonPicture());
    switch (p) {
        case Picture::Cabinet: return cabinet;
        case Picture::Moon: return moon;
        case Picture::None: break;
    }
    return none;
}

}  // namespace tb
