#include "app/canvas/CheckerBoard.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lumatel {
namespace {

QRgb grey(double white) {
  const int level = static_cast<int>(std::lround(white * 255));
  return qRgb(level, level, level);
}

// Whether the square holding plane coordinate v is an odd one.
bool oddSquare(double v, double side) {
  return (static_cast<std::int64_t>(std::floor(v / side)) & 1) != 0;
}

}  // namespace

double CheckerBoard::sideOf(double preferred) {
  if (!std::isfinite(preferred)) preferred = kDefaultSide;
  return std::max(preferred, kSmallestSide);
}

void CheckerBoard::setSide(double side) { side_ = sideOf(side); }

void CheckerBoard::paint(QPainter& painter, const QRectF& picture, double scale,
                         const QRect& visible) {
  // Device pixels per logical pixel: the screen's ratio, or the scale of a render into an
  // image (the device's own ratio does not show that).
  const double ratio = painter.deviceTransform().m11();
  if (!(ratio > 0)) return;
  // The device pixels whose centres lie inside the picture by more than Qt's rounding of
  // edges (a 64th of a pixel): the tiles cover every one of them, whatever rule Qt's drawing
  // takes for a centre on the edge, so no square shows beside an opaque picture.
  constexpr double kEdge = 1.0 / 64;
  const auto first = [&](double logical) { return std::floor(logical * ratio - 0.5 + kEdge) + 1; };
  const auto end = [&](double logical) { return std::ceil(logical * ratio - 0.5 - kEdge); };
  const double left = std::max(first(picture.left()), std::floor(visible.left() * ratio));
  const double top = std::max(first(picture.top()), std::floor(visible.top() * ratio));
  const double right = std::min(end(picture.right()), std::ceil((visible.right() + 1) * ratio));
  const double bottom = std::min(end(picture.bottom()), std::ceil((visible.bottom() + 1) * ratio));
  if (!(right > left) || !(bottom > top)) return;
  const Key key{picture, scale, side_, ratio,
                QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                      static_cast<int>(bottom - top))};
  if (!(key == made_) || image_.isNull()) make(key);
  if (image_.isNull()) return;
  painter.drawImage(QPointF(key.device.left() / ratio, key.device.top() / ratio), image_);
}

void CheckerBoard::make(const Key& key) {
  made_ = key;
  image_ = QImage(key.device.size(), QImage::Format_ARGB32_Premultiplied);
  if (image_.isNull()) return;
  image_.setDevicePixelRatio(key.deviceRatio);
  const int width = key.device.width();
  const QRgb light = grey(kLightWhite), dark = grey(kDarkWhite);
  // Two rows, one per parity of the square row; every row of the image is one of them.
  std::vector<QRgb> rows[2] = {std::vector<QRgb>(static_cast<std::size_t>(width)),
                               std::vector<QRgb>(static_cast<std::size_t>(width))};
  for (int i = 0; i < width; ++i) {
    const double centre = (key.device.left() + i + 0.5) / key.deviceRatio;
    const bool odd = oddSquare((centre - key.picture.left()) / key.scale, key.side);
    rows[0][static_cast<std::size_t>(i)] = odd ? light : dark;
    rows[1][static_cast<std::size_t>(i)] = odd ? dark : light;
  }
  for (int j = 0; j < key.device.height(); ++j) {
    const double centre = (key.device.top() + j + 0.5) / key.deviceRatio;
    const bool odd = oddSquare((key.picture.bottom() - centre) / key.scale, key.side);
    std::memcpy(image_.scanLine(j), rows[odd ? 1 : 0].data(),
                static_cast<std::size_t>(width) * sizeof(QRgb));
  }
}

}  // namespace lumatel
