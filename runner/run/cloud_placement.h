#pragma once
// Where the cloud's handle can be dropped, as the window decides it: only the bare sky, or a
// shape or line lying on it, takes the drop; and where a drop hides the sun.

#include <QPoint>
#include <optional>
#include <string>

#include "core/state.h"
#include "ui/element_model.h"

class QWidget;

namespace tb::run {

// An element as a user would name it, with its name in the window: "the arm (Braccio(1))".
std::string elementDescription(const ElementModel&, Id);

// What lies under `pixel` of the window and so refuses a drop there ("the sensor head
// (Testa(0))", "outside the window"); empty when the pixel takes the drop.
std::string whatRefusesDrop(const ElementModel&, const QWidget& window, QPoint pixel);

// The drop point nearest to the sun's centre moved by (dx, dy) at which the cloud hides the sun
// and which takes the drop; none when no such point is on the window.
std::optional<QPoint> dropPointOverSun(const State&, const ElementModel&, const QWidget& window, double dx,
                                       double dy);

}  // namespace tb::run
