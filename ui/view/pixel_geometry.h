#pragma once
// Fractional positions and sizes become whole pixels the same way everywhere: left, top,
// width and height, and each end point of a line, are each rounded to the nearest integer,
// ties to even.

#include <QColor>
#include <QLine>
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <cmath>

#include "core/rounding.h"
#include "ui/element.h"

namespace tb {

// Far beyond any window, yet small enough that no sum of two overflows an int.
constexpr double kPixelLimit = 1'000'000;

inline int toPixel(double v) {
    const double r = roundHalfEven(v);
    if (!(r > -kPixelLimit)) return static_cast<int>(-kPixelLimit);  // also NaN
    if (r > kPixelLimit) return static_cast<int>(kPixelLimit);
    return static_cast<int>(r);
}

inline QRect pixelRect(const Element& e) {
    return {toPixel(e.left), toPixel(e.top), std::max(0, toPixel(e.width)), std::max(0, toPixel(e.height))};
}

inline QLine pixelLine(const Element& e) { return {toPixel(e.x1), toPixel(e.y1), toPixel(e.x2), toPixel(e.y2)}; }

// The pixel whose square holds a pointer position.
inline QPoint pixelUnder(QPointF pos) {
    return {static_cast<int>(std::floor(pos.x())), static_cast<int>(std::floor(pos.y()))};
}

inline QColor toQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

}  // namespace tb
