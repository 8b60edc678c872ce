// Conversions between the drawing layer's handles and Qt's, for platform/ and app/ code.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace lumatel {

// The image's pixels as a QImage, shared without a copy (a null QImage for a null image).
QImage toQImage(const Image& image);
// A handle over a QImage (shared, implicitly copied on Qt's side only if it is written later).
Image imageFromQImage(const QImage& image);

// The path as Qt's (shared, not copied); it fills with the winding rule.
const QPainterPath& toQPainterPath(const Path& path);
// A path over Qt's, switched to the winding rule.
Path pathFromQPainterPath(const QPainterPath& path);

inline QTransform toQTransform(const AffineTransform& t) {
  return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty);
}
inline AffineTransform fromQTransform(const QTransform& t) {
  return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
}

}  // namespace lumatel
