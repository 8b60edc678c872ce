/*
 * Scales a picture in three steps: into sRGB, through Qt's smooth scaling, then into premultiplied
 * RGBA8; a null image at either check ends in nothing.
 */
#include "platform/imageio/ImageShrinking.h"

#include <QColorSpace>
#include <QImage>

#include "platform/graphics/QtInterop.h"
#include "platform/imageio/SrgbConversion.h"

namespace lumatel::imageio {

std::optional<Image> shrinkImage(const Image& image, int width, int height) {
  if (image.isNull() || width < 1 || height < 1) return std::nullopt;
  const QImage source = inSrgb(toQImage(image));
  if (source.isNull()) return std::nullopt;
  // Qt's smooth scaling averages areas when both sides shrink.
  QImage shrunk = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  if (shrunk.isNull()) return std::nullopt;
  // This labels the pixels without converting them, which holds only because the source was
  // brought to sRGB first.
  shrunk.setColorSpace(QColorSpace(QColorSpace::SRgb));
  return imageFromQImage(shrunk);
}

}  // namespace lumatel::imageio
