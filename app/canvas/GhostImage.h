// The picture of a layer the move tool drags: the layer composited alone, as it is drawn (mask,
// effects, text and shapes included, shown even while hidden), cut to the pixels it covers, in
// the display form the canvas draws fastest.
#pragma once

#include <QImage>
#include <optional>

#include "engine/core/IRect.h"

namespace lumatel {

class LumatelDocument;
struct LumatelLayer;

struct GhostImage {
  QImage image;
  IRect bounds;  // picture pixels: where the image lies
};

// None when the layer covers no pixel or the image cannot be made.
std::optional<GhostImage> ghostImage(const LumatelLayer& layer, const LumatelDocument& document);

}  // namespace lumatel
