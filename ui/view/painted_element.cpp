/*
 * Turns an element's model state into pixels, and tells which pixels it covers and which element
 * the mouse meets. Drawing and bounds both start from pixelRect and pixelLine, so they round
 * alike. Whatever a paint function draws must stay within paintedBounds, because containers use
 * those bounds to choose what to erase and redraw; a smaller rectangle would leave stale pixels.
 */
#include "ui/view/painted_element.h"

#include <QPainter>
#include <algorithm>
#include <qdrawutil.h>

#include "ui/layout.h"
#include "ui/view/bench_font.h"
#include "ui/view/picture_image.h"
#include "ui/view/pixel_geometry.h"

namespace tb {
namespace {

constexpr int kSunkenBorderWidth = 2;

// A circle's diameter is the box's smaller side; the circle is centred in the box.
QRect shapeBox(const Element& e) {
    const QRect box = pixelRect(e);
    if (e.shape != ShapeForm::Circle) return box;
    // A box 50 wide and 30 high at (10, 20) gives d = 30 and a circle box at (20, 20). An odd
    // remainder leaves the spare pixel on the right or at the bottom.
    const int d = std::min(box.width(), box.height());
    return {box.x() + (box.width() - d) / 2, box.y() + (box.height() - d) / 2, d, d};
}

// A one-pixel pen lies right of and below its path, so the outline of a box w pixels wide is
// drawn on a path w - 1 wide to stay inside it.
QRect outlinePath(const QRect& box) { return box.adjusted(0, 0, -1, -1); }

void paintShape(QPainter& p, const Element& e) {
    const QRect box = shapeBox(e);
    if (box.isEmpty()) return;
    const QColor fill = toQColor(e.back);
    if (e.shape == ShapeForm::Rectangle) {
        p.fillRect(box, fill);
        if (!e.outline) return;
        p.setPen(QPen(Qt::black, 0));
        // Without this, drawRect would fill the rectangle with the brush left by an earlier shape.
        p.setBrush(Qt::NoBrush);
        p.drawRect(outlinePath(box));
        return;
    }
    p.setBrush(fill);
    if (e.outline) {
        p.setPen(QPen(Qt::black, 0));
        p.drawEllipse(outlinePath(box));
    } else {
        // With no pen the ellipse takes the full box, so it is as large as an outlined one on its
        // shortened path.
        p.setPen(Qt::NoPen);
        p.drawEllipse(box);
    }
}

void paintLine(QPainter& p, const Element& e) {
    // A QPen of width 0 still draws a one-pixel line, so zero has to be stopped here.
    if (e.lineWidth <= 0) return;
    p.setPen(QPen(toQColor(e.fore), e.lineWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(pixelLine(e));
}

void paintLabel(QPainter& p, const Element& e, const QPalette& palette) {
    const QRect box = pixelRect(e);
    if (box.isEmpty()) return;
    // The clip must not outlast the label, or elements painted later would be cut to its box. Pen
    // and brush need no such care between elements, as each paint function sets those it uses.
    p.save();
    // Intersecting keeps the repaint region set by the container while cutting long captions at
    // the box.
    p.setClipRect(box, Qt::IntersectClip);
    if (e.opaque) p.fillRect(box, toQColor(e.back));
    QRect inside = box;
    switch (e.border) {
        case Border::None: break;
        case Border::Flat:
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(outlinePath(box));
            inside = box.adjusted(1, 1, -1, -1);
            break;
        case Border::Sunken:
            qDrawWinPanel(&p, box, palette, true);
            inside = box.adjusted(kSunkenBorderWidth, kSunkenBorderWidth, -kSunkenBorderWidth, -kSunkenBorderWidth);
            break;
    }
    if (!e.caption.empty() && e.fontPoints > 0) {
        p.setFont(benchFont(e.fontPoints));
        p.setPen(toQColor(e.fore));
        const int horizontal = e.align == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
        p.drawText(inside, Qt::AlignTop | horizontal | Qt::TextWordWrap, QString::fromStdString(e.caption));
    }
    p.restore();
}

void paintImage(QPainter& p, const Element& e) {
    const QImage& image = pictureImage(e.picture);
    if (!image.isNull()) p.drawImage(pixelRect(e).topLeft(), image);
}

}  // namespace

void paintElement(QPainter& p, const Element& e, const QPalette& palette) {
    if (!e.visible) return;
    switch (e.kind) {
        case Kind::Shape: paintShape(p, e); break;
        case Kind::Line: paintLine(p, e); break;
        case Kind::Label: paintLabel(p, e, palette); break;
        case Kind::Image: paintImage(p, e); break;
        case Kind::PushButton: case Kind::ToggleButton: case Kind::Frame:
        case Kind::HScrollBar: case Kind::VScrollBar: case Kind::PictureBox:
            break;  // windowed kinds are widgets of their own
    }
}

QRect paintedBounds(const Element& e) {
    if (!e.visible) return {};
    switch (e.kind) {
        case Kind::Line: {
            const QLine l = pixelLine(e);
            // For lineWidth 3 the margin is 3 / 2 + 2 = 3, so a line from (10, 5) to (30, 5)
            // covers x 7 to 33 and y 2 to 8. The min and max below allow for lines that run left
            // or up.
            const int margin = e.lineWidth / 2 + 2;  // pen half-width and rounding of its edges
            return QRect(QPoint(std::min(l.x1(), l.x2()), std::min(l.y1(), l.y2())),
                         QPoint(std::max(l.x1(), l.x2()), std::max(l.y1(), l.y2())))
                .adjusted(-margin, -margin, margin, margin);
        }
        case Kind::Image: {
            const QRect box = pixelRect(e);
            // Without a picture the second rectangle is null and the union is just the box.
            return box | QRect(box.topLeft(), pictureImage(e.picture).size());  // drawn at natural size
        }
        case Kind::Shape: case Kind::Label:
        case Kind::PushButton: case Kind::ToggleButton: case Kind::Frame:
        case Kind::HScrollBar: case Kind::VScrollBar: case Kind::PictureBox:
            return pixelRect(e);
    }
    return pixelRect(e);
}

PaintedLook paintedLook(const Element& e) {
    PaintedLook look{paintedBounds(e), {}, e.back, e.fore, e.caption};
    // Bounds alone cannot tell a box's two diagonals apart: (0, 0)-(10, 10) and (0, 10)-(10, 0)
    // share them.
    if (e.kind == Kind::Line) look.line = pixelLine(e);
    return look;
}

std::optional<Id> mouseTargetAt(const ElementModel& model, Container c, QPoint pixel) {
    // The first hit in front-to-back order wins. A label is hit anywhere in its box, even where it
    // paints nothing.
    for (Id id : paintedFrontToBack(c)) {
        const Element& e = model[id];
        if (!e.visible || (e.kind != Kind::Label && e.kind != Kind::Image)) continue;
        if (paintedBounds(e).contains(pixel)) return id;
    }
    return std::nullopt;
}

}  // namespace tb
