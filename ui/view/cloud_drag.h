#pragma once
// The drag of the cloud's handle LabNuv. Pressing the mouse on the handle starts it at once;
// an outline of the handle follows the pointer; releasing the button ends it over whatever lies
// under the pointer. Only the window's bare surface, or a shape or line lying on it, takes the
// drop. Runs inside the bench's own event processing: no nested event loop.

#include <QPointF>
#include <QRubberBand>
#include <functional>

#include "ui/element_model.h"

namespace tb {

class CloudDrag {
public:
    using DropHandler = std::function<void(float x, float y)>;

    // `window` is the window's surface; positions are in its pixels.
    CloudDrag(const ElementModel&, QWidget& window, DropHandler onDrop);

    // True when the press grabbed the handle and a drag began.
    bool press(QPointF pos);
    void move(QPointF pos);
    void release(QPointF pos);
    bool active() const { return active_; }

private:
    bool takesDrop(QPointF pos) const;
    void placeOutline(QPointF pos);

    const ElementModel& model_;
    QWidget& window_;
    DropHandler onDrop_;
    QRubberBand outline_;
    QPointF grabOffset_;
    bool active_ = false;
};

}  // namespace tb
