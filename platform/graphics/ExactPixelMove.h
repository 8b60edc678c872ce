// Drawing an image whose pixels land exactly on memory pixels (integer translations combined
// with flips and quarter turns) by copying them, since a painter resamples such moves and can
// shift them by a pixel. Only the drawing layer's own sources include it.
#pragma once

#include <QImage>
#include <optional>

#include "platform/graphics/Geometry.h"

namespace lumatel {

// The transform from image pixels to memory with its entries snapped to whole numbers when it
// maps pixels onto pixels; nothing otherwise.
std::optional<AffineTransform> exactPixelMove(const AffineTransform& imageToMemory);

// Composites the image source-over into the target through such a transform. RGBA targets take
// any image; a grey target takes only grey images (it returns false for others and draws
// nothing).
bool compositeExactly(const QImage& source, const AffineTransform& move, QImage& target);

}  // namespace lumatel
