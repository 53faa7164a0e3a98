#include "runner/report/html_picture.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <algorithm>
#include <utility>
#include <vector>

#include "runner/report/html_text.h"
#include "runner/files/regular_file.h"

namespace tb::run {

namespace {

// Far more than a plot or a screenshot takes; anything larger is not one and is left out.
constexpr qint64 kLargestPicture = 64LL * 1024 * 1024;

// What a PNG's palette holds.
constexpr int kPaletteSize = 256;

// The picture with its most frequent colours alone, each pixel the nearest of them. A plot or a
// screenshot is made of a few flat colours and the blends of their edges: a quarter of the bytes
// of the full colours, and no difference a reader sees.
QImage withFewColours(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) ++counts[line[x]];
    }
    std::vector<std::pair<int, QRgb>> byCount;
    byCount.reserve(static_cast<std::size_t>(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) byCount.emplace_back(it.value(), it.key());
    std::sort(byCount.rbegin(), byCount.rend());
    QList<QRgb> palette;
    for (std::size_t i = 0; i < byCount.size() && i < kPaletteSize; ++i) palette.append(byCount[i].second);
    return image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
}

}  // namespace

std::optional<EmbeddedPicture> embedPicture(const QString& path, int maxWidth) {
    QFile file;
    QString why;
    if (!openRegularToRead(file, path, false, &why) || file.size() > kLargestPicture) return std::nullopt;
    const QByteArray bytes = file.readAll();
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) return std::nullopt;

    if (image.width() > maxWidth) image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    image = withFewColours(image);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return EmbeddedPicture{dataUri("image/png", png), image.width(), image.height()};
}

}  // namespace tb::run
