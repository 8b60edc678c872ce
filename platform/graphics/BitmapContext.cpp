#include "platform/graphics/BitmapContext.h"

#include <QColorSpace>
#include <QPainter>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/graphics/ImageImpl.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {

struct GraphicsState {
  AffineTransform ctm;
  InterpolationQuality interpolation = InterpolationQuality::high;
  bool antialias = true;
  double alpha = 1;
};

struct BitmapContext::Impl {
  BitmapFormat format;
  QImage target;  // over the caller's memory, not owning it
  QPainter painter;
  GraphicsState state;
  std::vector<GraphicsState> saved;
};

std::unique_ptr<BitmapContext> BitmapContext::create(std::uint8_t* data, int width, int height,
                                                     std::size_t bytesPerRow, BitmapFormat format) {
  const std::size_t bytesPerPixel = format == BitmapFormat::rgba8Premultiplied ? 4 : 1;
  if (data == nullptr || width < 1 || height < 1) return nullptr;
  if (bytesPerRow < static_cast<std::size_t>(width) * bytesPerPixel || bytesPerRow > 0x7FFFFFFF)
    return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->format = format;
  impl->target =
      QImage(data, width, height, static_cast<qsizetype>(bytesPerRow),
             format == BitmapFormat::rgba8Premultiplied ? QImage::Format_RGBA8888_Premultiplied
                                                        : QImage::Format_Grayscale8);
  if (impl->target.isNull()) return nullptr;
  impl->target.setColorSpace(QColorSpace(QColorSpace::SRgb));
  if (!impl->painter.begin(&impl->target)) return nullptr;
  impl->state.ctm = AffineTransform{1, 0, 0, -1, 0, static_cast<double>(height)};
  return std::unique_ptr<BitmapContext>(new BitmapContext(std::move(impl)));
}

BitmapContext::BitmapContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
BitmapContext::~BitmapContext() { impl_->painter.end(); }

int BitmapContext::width() const { return impl_->target.width(); }
int BitmapContext::height() const { return impl_->target.height(); }
BitmapFormat BitmapContext::format() const { return impl_->format; }

AffineTransform BitmapContext::ctm() const { return impl_->state.ctm; }
void BitmapContext::concatCTM(const AffineTransform& transform) {
  impl_->state.ctm = transform.concatenating(impl_->state.ctm);
}
void BitmapContext::translateBy(double x, double y) {
  impl_->state.ctm = impl_->state.ctm.translatedBy(x, y);
}
void BitmapContext::scaleBy(double sx, double sy) {
  impl_->state.ctm = impl_->state.ctm.scaledBy(sx, sy);
}
void BitmapContext::rotateBy(double radians) {
  impl_->state.ctm = impl_->state.ctm.rotatedBy(radians);
}

void BitmapContext::saveGState() { impl_->saved.push_back(impl_->state); }
void BitmapContext::restoreGState() {
  if (impl_->saved.empty()) return;
  impl_->state = impl_->saved.back();
  impl_->saved.pop_back();
}

void BitmapContext::setInterpolationQuality(InterpolationQuality quality) {
  impl_->state.interpolation = quality;
}
void BitmapContext::setShouldAntialias(bool antialias) { impl_->state.antialias = antialias; }
void BitmapContext::setAlpha(double alpha) { impl_->state.alpha = alpha; }

namespace {

// When the transform from image pixels to memory maps pixels onto pixels (an integer
// translation combined with flips or quarter turns), the image is composited pixel by pixel:
// a painter would resample such moves and can shift them by a pixel. Rotations by multiples of
// 90 degrees leave rounding dust in the sines and cosines, so entries within 1e-9 of a whole
// number count as that number.
std::optional<AffineTransform> exactPixelMove(const AffineTransform& m) {
  const auto snap = [](double v, double& out) {
    const double r = std::round(v);
    if (std::fabs(v - r) > 1e-9) return false;
    out = r;
    return true;
  };
  AffineTransform s;
  if (!snap(m.a, s.a) || !snap(m.b, s.b) || !snap(m.c, s.c) || !snap(m.d, s.d) ||
      !snap(m.tx, s.tx) || !snap(m.ty, s.ty)) {
    return std::nullopt;
  }
  const auto unit = [](double v) { return v == 1 || v == -1; };
  const bool axisAligned = unit(s.a) && unit(s.d) && s.b == 0 && s.c == 0;
  const bool quarterTurn = unit(s.b) && unit(s.c) && s.a == 0 && s.d == 0;
  if (!axisAligned && !quarterTurn) return std::nullopt;
  return s;
}

void compositeExactly(const QImage& source, const AffineTransform& m, QImage& target) {
  const QImage pixels = source.format() == QImage::Format_RGBA8888_Premultiplied
                            ? source
                            : source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const int width = target.width(), height = target.height();
  for (int v = 0; v < pixels.height(); ++v) {
    const uchar* row = pixels.constScanLine(v);
    for (int u = 0; u < pixels.width(); ++u) {
      // The centre of a source pixel lands on the centre of exactly one memory pixel.
      const PointF centre = m.apply({u + 0.5, v + 0.5});
      const int x = static_cast<int>(std::floor(centre.x)),
                y = static_cast<int>(std::floor(centre.y));
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      const uchar* s = row + u * 4;
      uchar* d = target.scanLine(y) + x * 4;
      const int keep = 255 - s[3];
      for (int c = 0; c < 4; ++c) d[c] = static_cast<uchar>(s[c] + (d[c] * keep + 127) / 255);
    }
  }
}

}  // namespace

void BitmapContext::drawImage(const Image& image, const RectF& rect) {
  if (image.isNull() || rect.isEmpty() || rect.isInfinite()) return;
  QImage source = toQImage(image);
  const QColorSpace space = source.colorSpace();
  if (space.isValid() && space != QColorSpace(QColorSpace::SRgb) && !image.isGray()) {
    source = source.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
  }
  const RectF r = rect.standardized();
  // Image pixel (u, v), v counted down from its first row, lands at user
  // (x + u * sx, maxY - v * sy): the first row at the rectangle's top.
  const double sx = r.size.width / source.width();
  const double sy = r.size.height / source.height();
  const AffineTransform placement{sx, 0, 0, -sy, r.origin.x, r.origin.y + r.size.height};
  const AffineTransform toMemory = placement.concatenating(impl_->state.ctm);
  if (impl_->format == BitmapFormat::rgba8Premultiplied && impl_->state.alpha == 1) {
    if (const auto exact = exactPixelMove(toMemory)) {
      compositeExactly(source, *exact, impl_->target);
      return;
    }
  }
  QPainter& painter = impl_->painter;
  painter.save();
  painter.setWorldTransform(toQTransform(toMemory));
  painter.setRenderHint(QPainter::SmoothPixmapTransform,
                        impl_->state.interpolation == InterpolationQuality::high);
  painter.setRenderHint(QPainter::Antialiasing, impl_->state.antialias);
  painter.setOpacity(impl_->state.alpha);
  painter.drawImage(QPointF(0, 0), source);
  painter.restore();
}

}  // namespace lumatel
