/*
 * Paints blurred drop shadows on a surface widget beneath its children, and repaints the right
 * area when a caster moves, resizes, appears or goes. paintShadows walks the surface's child tree
 * and draws the images renderShadow returns for the casters it reaches. renderShadow draws the
 * shape as a grey mask, blurs and tints it, and keeps the result in one process-wide cache whose
 * key leaves out the caster's whole-pixel position. In the other direction, a shared event filter
 * turns widget events into updates of the nearest surface.
 */
#include "app/kit/KitShadow.h"

#include <QCache>
#include <QCryptographicHash>
#include <QEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/kit/KitScale.h"
#include "platform/imagefx/GaussianBlur.h"

namespace lumatel {
namespace {

// Enough for every kit shadow: a blur of radius 8 (sigma 4, three sigmas) and an offset of 4,
// in points. A state change may shrink a shadow, so updates cover the larger of this and the
// current reach.
constexpr qreal kLargestReach = 20;

qreal sigmaOf(const ShadowSpec& spec) { return std::max<qreal>(0, spec.radius) / 2; }

// Three sigmas rounded up, plus one spare pixel: radius 7 gives sigma 3.5, so 10.5 becomes 11 and
// the margin 12. A radius of 0 or less still leaves 1.
int blurMargin(const ShadowSpec& spec) {
  return static_cast<int>(std::ceil(3 * sigmaOf(spec))) + 1;
}

// Everything that changes the pixels must go into the key, or different shadows would share one
// image. Lengths are rounded to 1/64 pixel, so smaller differences may hit the same entry. The
// shape must already be moved next to the origin, as renderShadow does, for casters in different
// places to match.
QByteArray cacheKey(const CastShadow& shadow) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  auto add = [&](qreal value) {
    const qint64 fixed = std::llround(value * 64);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&fixed), sizeof fixed));
  };
  add(shadow.spec.radius);
  add(shadow.spec.offset.x());
  add(shadow.spec.offset.y());
  const QRgba64 color = shadow.spec.color.rgba64();
  hash.addData(QByteArrayView(reinterpret_cast<const char*>(&color), sizeof color));
  for (int i = 0; i < shadow.shape.elementCount(); ++i) {
    const QPainterPath::Element element = shadow.shape.elementAt(i);
    add(element.type);
    add(element.x);
    add(element.y);
  }
  return hash.result();
}

// The alpha of the shape moved by `placement`, blurred, in `size`.
std::vector<std::uint8_t> blurredAlpha(const CastShadow& shadow, QPointF placement, QSize size) {
  QImage mask(size, QImage::Format_Grayscale8);
  mask.fill(0);
  {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.translate(placement);
    QPainterPath shape = shadow.shape;
    // Overlapping subpaths stay solid; a path's default odd-even rule would leave holes where they
    // cross.
    shape.setFillRule(Qt::WindingFill);
    painter.drawPath(shape);
  }
  // QImage may pad its rows to four bytes, hence the explicit stride; the vector read back below
  // is packed at exactly the width.
  const FxImage sharp = FxImage::fromPixels(FxFormat::gray8, mask.constBits(), size.width(),
                                            size.height(), mask.bytesPerLine());
  const FxImage soft = gaussianBlur(sharp, sigmaOf(shadow.spec));
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(size.width()) * size.height());
  soft.read(FxRect{0, 0, size.width(), size.height()}, 0, size.height(), alpha.data(),
            static_cast<std::size_t>(size.width()));
  return alpha;
}

QImage tinted(const std::vector<std::uint8_t>& alpha, QSize size, const QColor& color) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  const QRgb base = color.rgba();
  const int opacity = qAlpha(base);
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const std::uint8_t* in = alpha.data() + static_cast<std::size_t>(y) * size.width();
    for (int x = 0; x < size.width(); ++x) {
      // Adding 127 rounds to nearest: coverage 101 at opacity 128 is 50.7 and gives 51. The
      // channels are scaled by the same value because in a premultiplied format none may exceed
      // the alpha.
      const int a = (in[x] * opacity + 127) / 255;
      row[x] = qRgba((qRed(base) * a + 127) / 255, (qGreen(base) * a + 127) / 255,
                     (qBlue(base) * a + 127) / 255, a);
    }
  }
  return image;
}

QCache<QByteArray, ShadowImage>& shadowCache() {
  // Cost in kilobytes: 48 MB of shadows at most.
  static QCache<QByteArray, ShadowImage> cache(48 * 1024);
  return cache;
}

// The rectangle in the surface's coordinates that shadows of `widget` may cover, for the
// widget's frame `frame` in its parent's coordinates.
QRect reachIn(const QWidget* surface, const QWidget* widget, const QRect& frame) {
  int reach = static_cast<int>(std::ceil(kLargestReach * Kit::scaleOf(widget)));
  if (const auto* caster = dynamic_cast<const ShadowCaster*>(widget)) {
    for (const CastShadow& cast : caster->castShadows()) {
      reach = std::max(reach, shadowReach(cast.spec));
    }
  }
  // The frame may be an old one, so it is mapped through the parent; mapping from the widget would
  // use its present position.
  const QWidget* parent = widget->parentWidget();
  const QPoint topLeft =
      parent == surface ? frame.topLeft() : parent->mapTo(surface, frame.topLeft());
  return QRect(topLeft, frame.size()).adjusted(-reach, -reach, reach, reach);
}

void updateReach(const QWidget* widget, const QRect& frame) {
  if (QWidget* surface = surfaceAround(widget)) surface->update(reachIn(surface, widget, frame));
}

class ShadowWatcher : public QObject {
 public:
  // The cast relies on watch installing this filter on widgets only. A move or resize updates both
  // an old and a new area, or the shadow would stay behind where it was; returning false lets the
  // widget still receive the event.
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* widget = static_cast<QWidget*>(object);
    switch (event->type()) {
      case QEvent::Move:
        updateReach(widget, QRect(static_cast<QMoveEvent*>(event)->oldPos(), widget->size()));
        updateReach(widget, widget->geometry());
        break;
      case QEvent::Resize:
        updateReach(widget, QRect(widget->pos(), static_cast<QResizeEvent*>(event)->oldSize()));
        updateReach(widget, widget->geometry());
        break;
      case QEvent::Show:
      case QEvent::Hide:
        updateReach(widget, widget->geometry());
        break;
      default:
        break;
    }
    return false;
  }
};

void paintShadowsBelow(QPainter& painter, const QWidget* surface, const QWidget* parent,
                       const QRect& dirty) {
  for (QObject* object : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || widget->isWindow() || widget->isHidden()) continue;
    if (const auto* caster = dynamic_cast<const ShadowCaster*>(widget)) {
      const QPoint at = widget->mapTo(surface, QPoint(0, 0));
      for (const CastShadow& cast : caster->castShadows()) {
        if (cast.shape.isEmpty() || cast.spec.color.alpha() == 0) continue;
        const ShadowImage image = renderShadow(cast);
        const QRect area(at + image.origin, image.pixels.size());
        if (area.intersects(dirty)) painter.drawImage(area.topLeft(), image.pixels);
      }
    }
    // A nested surface has its own shadow painted above but is not entered: it paints the shadows
    // inside it, which would otherwise be drawn twice.
    if (dynamic_cast<const KitSurface*>(widget) == nullptr) {
      paintShadowsBelow(painter, surface, widget, dirty);
    }
  }
}

}  // namespace

int shadowReach(const ShadowSpec& spec) {
  return blurMargin(spec) + static_cast<int>(std::ceil(
                                std::max(std::abs(spec.offset.x()), std::abs(spec.offset.y()))));
}

ShadowImage renderShadow(const CastShadow& shadow) {
  // The shape is moved to the origin by whole pixels first, so one cached image serves every
  // caster of the same shape wherever it stands.
  const QRectF shapeBounds = shadow.shape.boundingRect();
  const QPoint anchor(static_cast<int>(std::floor(shapeBounds.left())),
                      static_cast<int>(std::floor(shapeBounds.top())));
  const CastShadow local{shadow.shape.translated(-QPointF(anchor)), shadow.spec};
  const QRectF bounds = local.shape.boundingRect().translated(local.spec.offset);
  const int margin = blurMargin(local.spec);
  // For a 40 by 40 shape at the origin with radius 3 and offset (0, 2), the margin is 6, the
  // corner (-6, -4), the size 52 by 52 and the placement (6, 6).
  const QPoint corner(static_cast<int>(std::floor(bounds.left())) - margin,
                      static_cast<int>(std::floor(bounds.top())) - margin);
  const QSize size(static_cast<int>(std::ceil(bounds.right())) + margin - corner.x(),
                   static_cast<int>(std::ceil(bounds.bottom())) + margin - corner.y());
  if (size.isEmpty()) return {};
  const QPoint origin = anchor + corner;

  auto& cache = shadowCache();
  const QByteArray key = cacheKey(local);
  // Only the pixels come from the entry; the origin depends on where this caster's shape lies.
  if (const ShadowImage* hit = cache.object(key)) return ShadowImage{hit->pixels, origin};
  const QPointF placement = local.spec.offset - QPointF(corner);
  auto* made = new ShadowImage{tinted(blurredAlpha(local, placement, size), size, local.spec.color),
                               QPoint()};
  // Taken before the insert, because the cache owns the entry and deletes it at once if its cost
  // exceeds the limit. This copy keeps the shared pixel data alive.
  const QImage pixels = made->pixels;
  cache.insert(key, made, std::max<qsizetype>(1, pixels.sizeInBytes() / 1024));
  return ShadowImage{pixels, origin};
}

QWidget* surfaceAround(const QWidget* widget) {
  for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
    // A window is tested as a surface before the walk stops at it; its parent would belong to
    // another window.
    if (dynamic_cast<KitSurface*>(w) != nullptr) return w;
    if (w->isWindow()) break;
  }
  return nullptr;
}

void ShadowCaster::watch(QWidget* caster) {
  static ShadowWatcher watcher;
  caster->installEventFilter(&watcher);
}

void ShadowCaster::shadowChanged(QWidget* caster) { updateReach(caster, caster->geometry()); }

void KitSurface::paintShadows(QPainter& painter, const QWidget* self, const QRect& dirty) {
  painter.save();
  painter.setClipRect(dirty, Qt::IntersectClip);
  paintShadowsBelow(painter, self, self, dirty);
  painter.restore();
}

}  // namespace lumatel
