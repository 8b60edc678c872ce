// The Qt side of the text layer's fonts; only the layer's own sources and tests include it.
#pragma once

#include <QFont>

#include "platform/text/Font.h"

namespace lumatel {

// The platform font of the face at its size in pixels, for laying out without a paint device:
// unhinted, antialiased, with subpixel glyph edges only when allowed.
//
// A font resolved for a 72-dpi device would make one point one pixel directly, but Qt then
// drops absolute letter spacing (it scales the spacing by the integer quotient of the device's
// and its default resolution, 0 for 72 over 96). So the point size is scaled to Qt's default
// resolution instead, and layouts are made without a device.
QFont toQFont(const Font& font, bool subpixelAntialiasing = false);

}  // namespace lumatel
