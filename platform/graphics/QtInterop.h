// Conversions between the drawing layer's handles and Qt's, for platform/ and app/ code.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <functional>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace lumatel {

// 72 dots per inch, in the dots per metre of a QImage: one point of type is one pixel.
inline constexpr int kDotsPerMeterAt72Dpi = 2835;

// The image's pixels as a QImage, shared without a copy (a null QImage for a null image).
QImage toQImage(const Image& image);
// A handle over a QImage (shared, implicitly copied on Qt's side only if it is written later).
Image imageFromQImage(const QImage& image);

// The path as Qt's (shared, not copied); it fills with the winding rule.
const QPainterPath& toQPainterPath(const Path& path);
// A path over Qt's, switched to the winding rule.
Path pathFromQPainterPath(const QPainterPath& path);

// Runs `draw` with the context's painter prepared for drawing in the context's user space: the
// world transform is the current transform, the clip, antialiasing (of shapes and text) and
// alpha are the context's. Whatever `draw` changes on the painter is undone afterwards.
void paintInContext(BitmapContext& context, const std::function<void(QPainter&)>& draw);

inline QTransform toQTransform(const AffineTransform& t) {
  return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty);
}
inline AffineTransform fromQTransform(const QTransform& t) {
  return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
}

}  // namespace lumatel
