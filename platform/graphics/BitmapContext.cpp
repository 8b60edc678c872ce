#include "platform/graphics/BitmapContext.h"

#include <QColorSpace>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/ClipMask.h"
#include "platform/graphics/ExactPixelMove.h"
#include "platform/graphics/ImageImpl.h"
#include "platform/graphics/PathImpl.h"
#include "platform/graphics/QtInterop.h"
#include "platform/graphics/SubpixelShift.h"

namespace lumatel {

struct GraphicsState {
  AffineTransform ctm;
  std::shared_ptr<const Clip> clip;  // none: the whole memory
  InterpolationQuality interpolation = InterpolationQuality::high;
  bool antialias = true;
  bool fontSmoothing = true;
  double alpha = 1;
  Color fill;
  Color stroke;
  double lineWidth = 1;
  LineJoin lineJoin = LineJoin::miter;
  LineCap lineCap = LineCap::butt;
};

struct BitmapContext::Impl {
  BitmapFormat format;
  QImage target;  // over the caller's memory, not owning it
  QPainter painter;
  GraphicsState state;
  std::vector<GraphicsState> saved;
  QPainterPath currentPath;  // in memory coordinates, as it was mapped when added

  // Runs the drawing on the memory itself, or through the clip when there is one.
  bool draw(const SurfaceDraw& drawing) {
    if (!state.clip) return drawing(target, painter, QTransform());
    return drawThroughClip(target, *state.clip, drawing);
  }
  // Fills a path given in memory coordinates with the fill colour.
  void fill(QPainterPath path);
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
  // A 72-dpi device: text a painter sets in its own font draws one point as one pixel.
  impl->target.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
  impl->target.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
  if (format == BitmapFormat::rgba8Premultiplied) {
    impl->target.setColorSpace(QColorSpace(QColorSpace::SRgb));
  }
  if (!impl->painter.begin(&impl->target)) return nullptr;
  impl->state.ctm = AffineTransform{1, 0, 0, -1, 0, static_cast<double>(height)};
  impl->currentPath.setFillRule(Qt::WindingFill);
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
bool BitmapContext::shouldAntialias() const { return impl_->state.antialias; }
void BitmapContext::setAllowsFontSmoothing(bool allows) { impl_->state.fontSmoothing = allows; }
bool BitmapContext::allowsFontSmoothing() const { return impl_->state.fontSmoothing; }
void BitmapContext::setAlpha(double alpha) { impl_->state.alpha = alpha; }

void BitmapContext::setFillColor(const Color& color) { impl_->state.fill = color; }
void BitmapContext::setGrayFillColor(double white, double alpha) {
  impl_->state.fill = Color::gray(white, alpha);
}
void BitmapContext::setStrokeColor(const Color& color) { impl_->state.stroke = color; }
void BitmapContext::setLineWidth(double width) { impl_->state.lineWidth = width; }
void BitmapContext::setLineJoin(LineJoin join) { impl_->state.lineJoin = join; }
void BitmapContext::setLineCap(LineCap cap) { impl_->state.lineCap = cap; }

namespace {

double unitComponent(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

QColor toQColor(const Color& color) {
  return QColor::fromRgbF(
      static_cast<float>(unitComponent(color.r)), static_cast<float>(unitComponent(color.g)),
      static_cast<float>(unitComponent(color.b)), static_cast<float>(unitComponent(color.a)));
}

Qt::PenJoinStyle toQt(LineJoin join) {
  switch (join) {
    case LineJoin::round:
      return Qt::RoundJoin;
    case LineJoin::bevel:
      return Qt::BevelJoin;
    case LineJoin::miter:
      break;
  }
  return Qt::MiterJoin;
}

Qt::PenCapStyle toQt(LineCap cap) {
  switch (cap) {
    case LineCap::round:
      return Qt::RoundCap;
    case LineCap::square:
      return Qt::SquareCap;
    case LineCap::butt:
      break;
  }
  return Qt::FlatCap;
}

// The image inside a border of one pixel that repeats its edge pixels. Qt's bilinear fetch
// reads one row and one column past the bounds of the texture it draws and weighs them at some
// sample positions; drawn from this copy with the inside as the source rectangle, those reads
// land on the border, so nothing outside the image's memory is read and the edge is clamped as
// the filter means it to be.
QImage withEdgeMargin(const QImage& image) {
  const int w = image.width(), h = image.height();
  QImage padded(w + 2, h + 2, image.format());
  if (padded.isNull()) return padded;
  padded.setColorSpace(image.colorSpace());
  const int bytesPerPixel = image.depth() / 8;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * bytesPerPixel;
  for (int y = 0; y < h + 2; ++y) {
    const uchar* from = image.constScanLine(std::clamp(y - 1, 0, h - 1));
    uchar* to = padded.scanLine(y);
    std::memcpy(to, from, bytesPerPixel);
    std::memcpy(to + bytesPerPixel, from, rowBytes);
    std::memcpy(to + bytesPerPixel + rowBytes, from + rowBytes - bytesPerPixel, bytesPerPixel);
  }
  return padded;
}

bool isAxisAligned(const AffineTransform& m) {
  return std::fabs(m.b) <= 1e-12 * std::fabs(m.a) && std::fabs(m.c) <= 1e-12 * std::fabs(m.d);
}

// Moves only, without scaling, flipping or turning; the rounding dust of composed transforms
// is allowed for.
bool isTranslation(const AffineTransform& m) {
  return std::fabs(m.a - 1) <= 1e-12 && std::fabs(m.d - 1) <= 1e-12 && std::fabs(m.b) <= 1e-12 &&
         std::fabs(m.c) <= 1e-12;
}

}  // namespace

bool BitmapContext::isClipped() const { return impl_->state.clip != nullptr; }

void BitmapContext::clipToPath(const Path& path) {
  impl_->state.clip =
      Clip::make(impl_->state.clip.get(), toQTransform(impl_->state.ctm).map(toQPainterPath(path)),
                 impl_->state.antialias, impl_->target.size());
}

void BitmapContext::addPath(const Path& path) {
  impl_->currentPath.addPath(toQTransform(impl_->state.ctm).map(toQPainterPath(path)));
  impl_->currentPath.setFillRule(Qt::WindingFill);
}

void BitmapContext::fillPath() {
  QPainterPath path = std::exchange(impl_->currentPath, QPainterPath());
  impl_->currentPath.setFillRule(Qt::WindingFill);
  impl_->fill(std::move(path));
}

void BitmapContext::fillEllipseInRect(const RectF& rect) {
  impl_->fill(toQTransform(impl_->state.ctm).map(toQPainterPath(Path::ellipse(rect))));
}

void BitmapContext::Impl::fill(QPainterPath path) {
  if (path.isEmpty()) return;
  path.setFillRule(Qt::WindingFill);
  draw([&](QImage&, QPainter& surface, const QTransform& toSurface) {
    surface.save();
    surface.setWorldTransform(toSurface);
    surface.setRenderHint(QPainter::Antialiasing, state.antialias);
    surface.setOpacity(unitComponent(state.alpha));
    surface.fillPath(path, toQColor(state.fill));
    surface.restore();
    return true;
  });
}

void BitmapContext::strokePath() {
  const QPainterPath path = std::exchange(impl_->currentPath, QPainterPath());
  impl_->currentPath.setFillRule(Qt::WindingFill);
  const GraphicsState& state = impl_->state;
  // A width of 0 would be Qt's one-pixel cosmetic pen, which strokes nothing here.
  if (path.isEmpty() || !(state.lineWidth > 0) || !std::isfinite(state.lineWidth)) return;
  const double det = state.ctm.determinant();
  if (det == 0 || !std::isfinite(det)) return;
  // The pen is laid out in user space, so the stroke's width follows the current transform.
  const QTransform toMemory = toQTransform(state.ctm);
  QPen pen(toQColor(state.stroke), state.lineWidth, Qt::SolidLine, toQt(state.lineCap),
           toQt(state.lineJoin));
  pen.setCosmetic(false);
  const QPainterPath inUserSpace = toMemory.inverted().map(path);
  impl_->draw([&](QImage&, QPainter& surface, const QTransform& toSurface) {
    surface.save();
    surface.setWorldTransform(toMemory * toSurface);
    surface.setRenderHint(QPainter::Antialiasing, state.antialias);
    surface.setOpacity(unitComponent(state.alpha));
    surface.strokePath(inUserSpace, pen);
    surface.restore();
    return true;
  });
}

void BitmapContext::drawImage(const Image& image, const RectF& rect) {
  if (image.isNull() || rect.isEmpty() || rect.isInfinite()) return;
  QImage source = toQImage(image);
  const QColorSpace space = source.colorSpace();
  if (space.isValid() && space != QColorSpace(QColorSpace::SRgb) && !image.isGray()) {
    source = source.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
  }
  const RectF r = rect.standardized();
  // Image pixel (u, v), v counted down from its first row, lands at user
  // (x + u * sx, maxY - v * sy): the first row at the rectangle's maximum y.
  const auto toMemory = [&](const QImage& pixels) {
    const double sx = r.size.width / pixels.width();
    const double sy = r.size.height / pixels.height();
    const AffineTransform placement{sx, 0, 0, -sy, r.origin.x, r.origin.y + r.size.height};
    return placement.concatenating(impl_->state.ctm);
  };
  AffineTransform m = toMemory(source);
  if (impl_->state.interpolation == InterpolationQuality::high && isAxisAligned(m)) {
    // Bilinear sampling alone would skip most pixels of a picture drawn much smaller; Qt's
    // smooth scaling averages the area each destination pixel covers.
    const auto reduced = [](double scale, int side) {
      const double target = std::fabs(scale) * side;
      return target < side ? std::max(1, static_cast<int>(std::lround(target))) : side;
    };
    const int w = reduced(m.a, source.width()), h = reduced(m.d, source.height());
    if (w != source.width() || h != source.height()) {
      const bool gray = image.isGray();
      source = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      if (gray) source = source.convertToFormat(QImage::Format_Grayscale8);
      m = toMemory(source);
    }
  }
  const GraphicsState& state = impl_->state;
  if (state.alpha == 1) {
    // These copies bypass the painter: exact moves land pixel for pixel, fractional moves are
    // resampled instead of snapped.
    if (const auto exact = exactPixelMove(m)) {
      if (impl_->draw([&](QImage& surface, QPainter&, const QTransform& toSurface) {
            const AffineTransform move = exact->concatenating(fromQTransform(toSurface));
            return compositeExactly(source, move, surface);
          })) {
        return;
      }
    } else if (state.interpolation == InterpolationQuality::high && isTranslation(m)) {
      if (impl_->draw([&](QImage& surface, QPainter&, const QTransform& toSurface) {
            return compositeShifted(source, m.tx + toSurface.dx(), m.ty + toSurface.dy(), surface);
          })) {
        return;
      }
    }
  }
  const QImage padded = withEdgeMargin(source);
  if (padded.isNull()) return;
  const QRectF inside(1, 1, source.width(), source.height());
  impl_->draw([&](QImage&, QPainter& surface, const QTransform& toSurface) {
    surface.save();
    surface.setWorldTransform(toQTransform(m) * toSurface);
    surface.setRenderHint(QPainter::SmoothPixmapTransform,
                          state.interpolation == InterpolationQuality::high);
    surface.setRenderHint(QPainter::Antialiasing, state.antialias);
    surface.setOpacity(unitComponent(state.alpha));
    surface.drawImage(QRectF(0, 0, source.width(), source.height()), padded, inside);
    surface.restore();
    return true;
  });
}

void paintInContext(BitmapContext& context, const std::function<void(QPainter&)>& draw) {
  BitmapContext::Impl& impl = context.impl();
  const GraphicsState& state = impl.state;
  impl.draw([&](QImage&, QPainter& surface, const QTransform& toSurface) {
    surface.save();
    surface.setWorldTransform(toQTransform(state.ctm) * toSurface);
    surface.setRenderHint(QPainter::Antialiasing, state.antialias);
    surface.setRenderHint(QPainter::TextAntialiasing, state.antialias);
    surface.setRenderHint(QPainter::SmoothPixmapTransform,
                          state.interpolation == InterpolationQuality::high);
    surface.setOpacity(unitComponent(state.alpha));
    draw(surface);
    surface.restore();
    return true;
  });
}

}  // namespace lumatel
