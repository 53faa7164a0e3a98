#pragma once
// Every text of the window is bold "Arial" at a given point size.

#include <QFont>

namespace tb {

// Falls back to Liberation Sans, which has Arial's metrics, where Arial is not installed.
QFont benchFont(double points);

}  // namespace tb
