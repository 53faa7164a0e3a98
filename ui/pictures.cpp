/*
 * Draws the cabinet and the moon pixel by pixel, each on its first request, and keeps the result
 * for later calls. Later strokes paint over earlier ones, so the order of the drawing calls
 * matters. Coordinates are inclusive pixel indices, and PixelImage::set() drops those outside the
 * image.
 */
#include "ui/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tb {
namespace {

constexpr Rgb kCabinetGrey{64, 64, 64};
constexpr Rgb kGrille{255, 255, 255};
constexpr Rgb kEmblem{255, 242, 0};
constexpr Rgb kSunBody{255, 255, 0};
constexpr Rgb kSunRays{255, 194, 14};
constexpr Rgb kDial{0, 183, 239};
constexpr Rgb kNightSky{0, 0, 25};

// Pixel (x, y) covers [x, x + 1) x [y, y + 1); it is inside when its centre is.
bool insideEllipse(int x, int y, double cx, double cy, double rx, double ry) {
    const double dx = (x + 0.5 - cx) / rx;
    const double dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// A filled disc covering pixels x0..x1 and y0..y1 inclusive.
void fillDisc(PixelImage& img, int x0, int y0, int x1, int y1, Rgb c) {
    // The + 1 turns inclusive pixel indices into edges: pixels 59 to 65 span 59 to 66, giving
    // centre 62.5 and radius 3.5.
    const double cx = (x0 + x1 + 1) / 2.0, cy = (y0 + y1 + 1) / 2.0;
    const double rx = (x1 - x0 + 1) / 2.0, ry = (y1 - y0 + 1) / 2.0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (insideEllipse(x, y, cx, cy, rx, ry)) img.set(x, y, c);
}

void fillRect(PixelImage& img, int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) img.set(x, y, c);
}

void drawGrille(PixelImage& img) {
    for (int row : {30, 34, 38, 42, 46}) {
        // The ends of each slot drop by one row: row 30 runs from x 25 to 61, with (24, 31) and
        // (62, 31) beside it.
        fillRect(img, 25, row, 61, row, kGrille);
        img.set(24, row + 1, kGrille);
        img.set(62, row + 1, kGrille);
    }
}

// A "Z" within x 18-47, y 59-72.
void drawEmblem(PixelImage& img) {
    fillRect(img, 18, 59, 47, 60, kEmblem);
    fillRect(img, 18, 71, 47, 72, kEmblem);
    for (int y = 61; y <= 70; ++y) {
        // The diagonal runs from x 47 at y 61 down to x 18 at y 70. At y 65 it is 47 - 13 = 34,
        // which paints 32 to 35; clipping keeps both ends within the emblem's width.
        const int x = 47 - static_cast<int>(std::lround((y - 61) * 29.0 / 9.0));
        fillRect(img, std::max(18, x - 2), y, std::min(47, x + 1), y, kEmblem);
    }
}

// 15 x 15 at x 55-69, y 59-73: eight rays around a round body.
void drawSmallSun(PixelImage& img) {
    const int cx = 62, cy = 66;
    for (int i = 2; i <= 7; ++i) {
        const int d = (i * 5 + 3) / 7;  // diagonal reach 1..5 while straight rays reach 2..7
        img.set(cx + i, cy, kSunRays);
        img.set(cx - i, cy, kSunRays);
        img.set(cx, cy + i, kSunRays);
        img.set(cx, cy - i, kSunRays);
        img.set(cx + d, cy + d, kSunRays);
        img.set(cx - d, cy - d, kSunRays);
        img.set(cx + d, cy - d, kSunRays);
        img.set(cx - d, cy + d, kSunRays);
    }
    // Painted after the rays to cover their inner ends, so the straight rays show only from 4
    // pixels out.
    fillDisc(img, 59, 63, 65, 69, kSunBody);
}

PixelImage drawCabinet() {
    PixelImage img(87, 229, kCabinetGrey);
    drawGrille(img);
    drawEmblem(img);
    drawSmallSun(img);
    fillDisc(img, 25, 95, 61, 133, kDial);  // upper dial, centre (43.5, 114.5)
    // Single pixels that extend the disc by one at its top and left.
    img.set(43, 94, kDial);
    img.set(24, 114, kDial);
    fillDisc(img, 18, 151, 70, 203, kDial);  // lower dial, centre (44.5, 177.5)
    return img;
}

PixelImage drawMoon() {
    PixelImage img(68, 77, kNightSky);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Horn tips at about (58, 15) and (60, 64); white within x 4-60, y 9-71.
            const bool inDisc = insideEllipse(x, y, 38.5, 40.5, 34.5, 31.5);
            const bool inShadow = insideEllipse(x, y, 53.5, 40.0, 25.0, 25.0);
            // Pixel (10, 40) is in the disc but outside the shadow and turns white; (40, 40) is in
            // both and stays sky.
            if (inDisc && !inShadow) img.set(x, y, colours::white);
        }
    return img;
}

}  // namespace

const PixelImage& cabinetPicture() {
    static const PixelImage img = drawCabinet();
    return img;
}

const PixelImage& moonPicture() {
    static const PixelImage img = drawMoon();
    return img;
}

const PixelImage* pictureFor(Picture p) {
    switch (p) {
        case Picture::Cabinet: return &cabinetPicture();
        case Picture::Moon: return &moonPicture();
        case Picture::None: break;
    }
    // Picture::None gives null, so callers must check before using the result.
    return nullptr;
}

}  // namespace tb
