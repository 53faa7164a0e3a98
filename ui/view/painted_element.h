#pragma once
// Labels, the image, shapes and lines: painted by their container, never child windows.

#include <QPalette>
#include <QRect>
#include <QLine>
#include <optional>
#include <string>

#include "ui/element_model.h"

class QPainter;

namespace tb {

// Paints one element in its container's pixels, without antialiasing.
void paintElement(QPainter&, const Element&, const QPalette&);

// Every pixel that paintElement may touch; empty for a hidden element.
QRect paintedBounds(const Element&);

// What a painted element looks like, as far as pixels go: two equal looks paint the same.
struct PaintedLook {
    QRect bounds;
    QLine line;
    Rgb back, fore;
    std::string caption;
    friend bool operator==(const PaintedLook&, const PaintedLook&) = default;
};
PaintedLook paintedLook(const Element&);

// The front-most shown label or image of a container under a pixel. Shapes and lines take
// no mouse input, so whatever lies behind them is reached through them.
std::optional<Id> mouseTargetAt(const ElementModel&, Container, QPoint pixel);

}  // namespace tb
