// The Qt side of the text layer's fonts; only the layer's own sources and tests include it.
#pragma once

#include <QFont>

#include "platform/text/Font.h"

namespace lumatel {

// The platform font of the face at its size: unhinted, antialiased, with subpixel glyph edges
// only when allowed.
QFont toQFont(const Font& font, bool subpixelAntialiasing = false);

}  // namespace lumatel
