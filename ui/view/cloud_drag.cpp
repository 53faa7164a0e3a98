/*
 * Drags an outline in place of the cloud: press() starts the drag, move() shifts the outline, and
 * release() hides it and passes the drop point to the handler. The model is only read here.
 */
#include "ui/view/cloud_drag.h"

#include "ui/view/painted_element.h"
#include "ui/view/pixel_geometry.h"

namespace tb {

CloudDrag::CloudDrag(const ElementModel& model, QWidget& window, DropHandler onDrop)
    : model_(model), window_(window), onDrop_(std::move(onDrop)), outline_(QRubberBand::Rectangle, &window) {
    // The outline lies under the pointer during a drag, so it must let mouse events through to the
    // window.
    outline_.setAttribute(Qt::WA_TransparentForMouseEvents);
    outline_.hide();
}

bool CloudDrag::press(QPointF pos) {
    const QPoint pixel = pixelUnder(pos);
    // A windowed element lies in front of every painted one, and a label or picture in front
    // of the handle catches the press itself.
    if (window_.childAt(pixel) || mouseTargetAt(model_, Container::Window, pixel) != Id::LabNuv) return false;
    const Element& handle = model_[Id::LabNuv];
    // Grabbing the handle at (224, 120) from (228, 125) gives (4, 5), which keeps the outline from
    // jumping to the pointer.
    grabOffset_ = pos - QPointF(handle.left, handle.top);
    active_ = true;
    outline_.resize(pixelRect(handle).size());
    placeOutline(pos);
    outline_.raise();
    outline_.show();
    return true;
}

void CloudDrag::move(QPointF pos) {
    if (active_) placeOutline(pos);
}

void CloudDrag::release(QPointF pos) {
    if (!active_) return;
    active_ = false;
    outline_.hide();
    // The handler gets the pointer's position, not the outline's corner; a refused drop just ends
    // the drag.
    if (takesDrop(pos) && onDrop_) onDrop_(static_cast<float>(pos.x()), static_cast<float>(pos.y()));
}

bool CloudDrag::takesDrop(QPointF pos) const {
    const QPoint pixel = pixelUnder(pos);
    return window_.rect().contains(pixel) && !window_.childAt(pixel) &&
           !mouseTargetAt(model_, Container::Window, pixel);
}

void CloudDrag::placeOutline(QPointF pos) {
    const QPointF corner = pos - grabOffset_;
    outline_.move(toPixel(corner.x()), toPixel(corner.y()));
}

}  // namespace tb
