/*
 * Paints the canvas from a stored picture while the view holds still, redrawing into it just the
 * parts marked stale. The first paint with a new key draws directly and stores nothing; the second
 * with that key allocates the image and fills it, area by area, as paints ask.
 */
#include "app/canvas/ViewCache.h"

#include <QPainter>
#include <cmath>

#include "app/canvas/DisplayPixels.h"

namespace lumatel {
namespace {

// Rounds outwards: x 1 and width 1 at ratio 1.5 span 1.5 to 3, which takes device columns 1 and 2.
QRect deviceRect(const QRect& area, double ratio) {
  return QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio)
      .toAlignedRect();
}

}  // namespace

void ViewCache::invalidate() { stale_ = QRegion(QRect(QPoint(), key_.size)); }

void ViewCache::invalidate(const QRect& area) { stale_ += area; }

void ViewCache::drop() {
  image_ = QImage();
  key_ = Key();
  stale_ = QRegion();
}

void ViewCache::paint(QPainter& painter, const QRect& area, const Key& key, const Draw& draw) {
  if (!(key == key_)) {
    // The key goes in first, as invalidate() marks an area of key_.size.
    key_ = key;
    invalidate();
    draw(painter, area);
    return;
  }
  const QSize device(static_cast<int>(std::ceil(key.size.width() * key.ratio)),
                     static_cast<int>(std::ceil(key.size.height() * key.ratio)));
  if (image_.size() != device) {
    image_ = QImage(device, kDisplayFormat);
    // A new QImage's pixels are uninitialised, so all of them must be drawn before they are copied
    // out.
    invalidate();
    if (image_.isNull()) {
      draw(painter, area);
      return;
    }
  }
  const QRegion stale = stale_ & area;
  if (!stale.isEmpty()) {
    // A second header over the same pixels carries the ratio, so that what draws into it sees
    // the device pixels it draws for.
    QImage target(image_.bits(), image_.width(), image_.height(), image_.bytesPerLine(),
                  image_.format());
    target.setDevicePixelRatio(key.ratio);
    QPainter cache(&target);
    // Transparent painted over old pixels would leave them; Source replaces them.
    cache.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& part : stale) cache.fillRect(part, Qt::transparent);
    cache.setCompositionMode(QPainter::CompositionMode_SourceOver);
    cache.setClipRegion(stale);
    draw(cache, stale.boundingRect());
    cache.end();
    stale_ -= stale;
  }
  // Device pixel for device pixel.
  const QRect copied = deviceRect(area, key.ratio).intersected(image_.rect());
  painter.save();
  painter.setWorldTransform(QTransform::fromScale(1 / key.ratio, 1 / key.ratio));
  painter.drawImage(copied.topLeft(), image_, copied);
  painter.restore();
}

}  // namespace lumatel
