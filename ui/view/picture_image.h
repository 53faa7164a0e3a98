#pragma once
// The window's two pictures as images ready to draw.

#include <QImage>

#include "ui/element.h"

namespace tb {

// A null image for Picture::None.
const QImage& pictureImage(Picture);

}  // namespace tb
