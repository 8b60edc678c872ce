// The Qt side of an Image handle; only the drawing layer's own sources include it.
#pragma once

#include <QImage>

#include "platform/graphics/Image.h"

namespace lumatel {

struct Image::Impl {
  QImage image;
};

}  // namespace lumatel
