/*
 * Compares two pictures pixel by pixel, both for the counts and for the picture that marks the
 * differences. Both uses convert to 32-bit RGB first and share one pixel walk, so with the same
 * tolerance they agree on which pixels differ. Sizes are checked beforehand, since the walk takes
 * its bounds from the first picture alone.
 */
#include "runner/plot/image_compare.h"

#include "runner/plot/png_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace tb::run {

namespace {

QImage asRgb32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

// The largest of the three differences, not their sum: (10, 20, 30) against (12, 15, 30) gives 5.
int channelDelta(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Calls f(x, y, delta) for every pixel of two pictures of the same size.
template <typename F>
void forEachPixelPair(const QImage& a, const QImage& b, F&& f) {
    for (int y = 0; y < a.height(); ++y) {
        // The cast holds only for 32-bit pixels, which is why callers convert both pictures first.
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) f(x, y, channelDelta(rowA[x], rowB[x]));
    }
}

// The actual picture faded to grey, with the differing pixels in magenta; null when the sizes
// differ.
QImage diffImage(const QImage& actual, const QImage& reference, int tolerance) {
    if (actual.size() != reference.size() || actual.isNull()) return {};
    const QImage a = asRgb32(actual);
    const QImage b = asRgb32(reference);
    QImage out(a.size(), QImage::Format_RGB32);
    forEachPixelPair(a, b, [&](int x, int y, int delta) {
        // A difference equal to the tolerance still passes; such pixels get a grey from 160 for
        // black to 255 for white.
        if (delta > tolerance) {
            out.setPixel(x, y, qRgb(255, 0, 255));
        } else {
            // Faded so that the highlighted pixels stand out but the picture stays readable.
            const int grey = 160 + qGray(a.pixel(x, y)) * 95 / 255;
            out.setPixel(x, y, qRgb(grey, grey, grey));
        }
    });
    return out;
}

}  // namespace

ImageDiff compareImages(const QImage& actual, const QImage& reference, int tolerance) {
    ImageDiff diff;
    diff.sizeMatches = actual.size() == reference.size() && !actual.isNull();
    if (!diff.sizeMatches) {
        // Width and height are each taken from the larger: 100x50 against 80x60 counts 100 * 60 =
        // 6000 pixels.
        const QSize larger = actual.size().expandedTo(reference.size());
        diff.differingPixels = static_cast<long>(larger.width()) * larger.height();
        diff.maxChannelDelta = 255;
        return diff;
    }
    const QImage a = asRgb32(actual);
    const QImage b = asRgb32(reference);
    forEachPixelPair(a, b, [&](int, int, int delta) {
        // Taken before the tolerance test, so differences within the tolerance show up here too.
        diff.maxChannelDelta = std::max(diff.maxChannelDelta, delta);
        if (delta > tolerance) ++diff.differingPixels;
    });
    return diff;
}

QString diffImagePath(const QString& screenshotPath) {
    const QFileInfo info(screenshotPath);
    // Only the last suffix is dropped, so a.b.png becomes a.b.diff.png; a name without one is kept
    // whole.
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QStringLiteral(".diff.png"));
}

bool writeDiffImage(const QImage& actual, const QImage& reference, int tolerance,
                    const QString& screenshotPath, QString* error) {
    const QImage image = diffImage(actual, reference, tolerance);
    const QString path = diffImagePath(screenshotPath);
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, why);
        return false;
    };
    if (image.isNull()) return fail(QStringLiteral("the pictures differ in size"));
    QString why;
    return savePng(image, path, &why) || fail(why);
}

}  // namespace tb::run
