// Drawing an image moved by a fraction of a pixel with high interpolation: each memory pixel
// blends the four image pixels around the point it samples, since a painter snaps moves that
// only translate to whole pixels. Only the drawing layer's own sources include it.
#pragma once

#include <QImage>

namespace lumatel {

// Composites the image source-over into an RGBA target, its pixel (u, v) covering the memory
// square at (u + tx, v + ty); outside the image counts as transparent, so its edges fade over
// one pixel. Returns false, drawing nothing, for a target that is not RGBA or offsets beyond
// the reach of the target.
bool compositeShifted(const QImage& source, double tx, double ty, QImage& target);

}  // namespace lumatel
