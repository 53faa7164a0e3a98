/*
 * Draws a container's background and its windowless elements in one paint pass, and limits
 * repaints to pixels that changed. paintedChanged compares an element's new look with the one kept
 * in shown_ and queues the old and new bounds; paintEvent later reads the model afresh and draws
 * what meets the dirty rectangle. A change to the host element itself arrives through follow
 * instead.
 */
#include "ui/view/container_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <qdrawutil.h>

#include "ui/layout.h"
#include "ui/view/picture_image.h"
#include "ui/view/pixel_geometry.h"

namespace tb {

std::optional<Id> hostOf(Container c) {
    switch (c) {
        case Container::Window: return std::nullopt;
        case Container::Frame2: return Id::Frame2;
        case Container::Testa0: return Testa(0);
        case Container::Testa1: return Testa(1);
    }
    return std::nullopt;
}

std::optional<Container> containerHostedBy(Id id) {
    switch (id) {
        case Id::Frame2: return Container::Frame2;
        case Id::Testa0: return Container::Testa0;
        case Id::Testa1: return Container::Testa1;
        default: return std::nullopt;
    }
}

void followBox(QWidget& w, const Element& e) {
    w.setGeometry(pixelRect(e));
    w.setEnabled(e.enabled);
    w.setVisible(e.visible);
}

ContainerWidget::ContainerWidget(const ElementModel& model, Container c, QWidget* parent)
    : QWidget(parent), model_(model), container_(c) {
    // Every pixel is painted here, so Qt need not clear anything first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The baseline for paintedChanged: without it the stored bounds would be empty, and an
    // element's first move would leave its old pixels on screen.
    for (Id id : paintedFrontToBack(c)) shown_[static_cast<int>(id)] = paintedLook(model[id]);
    if (const auto host = hostOf(c)) {
        // Set before follow, which then sees no colour change to repaint for.
        hostBack_ = model[*host].back;
        follow(model[*host]);
    }
}

void ContainerWidget::follow(const Element& e) {
    followBox(*this, e);
    // A new colour neither moves nor resizes the widget, so Qt would not repaint it unasked.
    if (e.back != hostBack_) {
        hostBack_ = e.back;
        update();
    }
}

void ContainerWidget::paintedChanged(const Element& e) {
    PaintedLook& shown = shown_[static_cast<int>(e.id)];
    PaintedLook now = paintedLook(e);
    if (now == shown) return;  // e.g. a move by less than half a pixel
    update(shown.bounds);
    update(now.bounds);
    shown = std::move(now);
}

void ContainerWidget::paintBackground(QPainter& p) {
    const auto host = hostOf(container_);
    if (!host) {
        p.fillRect(rect(), toQColor(model_.formBackColor()));
        return;
    }
    const Element& e = model_[*host];
    p.fillRect(rect(), toQColor(e.back));
    const QImage& picture = pictureImage(e.picture);
    if (!picture.isNull()) p.drawImage(QPoint(0, 0), picture);  // unscaled; the box cuts it off
    if (e.kind == Kind::Frame) qDrawShadeRect(&p, rect(), palette(), true, 1, 0);  // etched group border
}

void ContainerWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    paintBackground(p);
    // This is the bounding box of the region, so an element between two dirty spots may be drawn
    // too; the clip discards its pixels.
    const QRect dirty = event->rect();
    const auto painted = paintedFrontToBack(container_);
    for (auto it = painted.rbegin(); it != painted.rend(); ++it) {  // back to front
        const Element& e = model_[*it];
        if (e.visible && paintedBounds(e).intersects(dirty)) paintElement(p, e, palette());
    }
}

}  // namespace tb
