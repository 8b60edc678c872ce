/*
 * Paints a panel's brushed metal face from a cached image, then the shadows of the casters inside
 * it. The panel is a caster too, but its own shadow is left to the surface around it. renderFace
 * builds the image and paintEvent copies only the exposed parts, so a child's repaint need not
 * draw the gradients and grain again.
 */
#include "app/kit/LumatelPanel.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "app/kit/BrushedGrain.h"
#include "app/kit/KitPainters.h"
#include "app/kit/KitScale.h"

namespace lumatel {

LumatelPanel::LumatelPanel(QWidget* content, double radius, double padding, QWidget* parent)
    : KitContainer(content, radius, padding, parent) {
  watch(this);
}

std::vector<CastShadow> LumatelPanel::castShadows() const {
  if (height() <= 0) return {};
  return {{frameShape().path(),
           {QColor::fromRgbF(0, 0, 0, 0.45f), 7 * scale(), QPointF(0, 3 * scale())}}};
}

QImage LumatelPanel::renderFace(QSize size, double devicePixelRatio, double radius, double scale,
                                const Look& look) {
  if (size.isEmpty()) return {};
  // A 200 by 100 panel at ratio 1.5 gets 300 by 150 pixels; setting the ratio lets the painting
  // below stay in widget coordinates.
  QImage face(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  face.setDevicePixelRatio(devicePixelRatio);
  face.fill(Qt::transparent);
  QPainter painter(&face);
  const QRectF area(QPointF(0, 0), QSizeF(size));
  const KitShape shape = KitShape::roundedRect(area, radius * scale);
  fillShape(painter, shape, look.anodized().over(area));
  // Confines the clip and the faint opacity to the grain; the highlight and rim need full opacity.
  painter.save();
  clipToShape(painter, shape);
  painter.setOpacity(0.045);
  BrushedGrain::paint(painter, area.size(), scale);
  painter.restore();
  fillShape(painter, shape,
            topToCentre(area, gradientStops(
                                  {{0, QColor::fromRgbF(1, 1, 1, 0.09f)}, {1, Qt::transparent}})));
  strokeInside(painter, shape, look.rim().over(area), 1.1 * scale);
  return face;
}

void LumatelPanel::paintEvent(QPaintEvent* event) {
  if (height() <= 0 || width() <= 0) return;
  const Look look = Look::current();
  const double ratio = devicePixelRatioF();
  if (face_.isNull() || face_.size() != size() * ratio || face_.devicePixelRatio() != ratio ||
      !(faceLook_ == look)) {
    face_ = renderFace(size(), ratio, radius(), scale(), look);
    faceLook_ = look;
  }
  QPainter painter(this);
  for (const QRect& dirty : event->region()) {
    // The source rectangle is in image pixels: at ratio 2, a dirty area at (10, 20) is read from
    // (20, 40).
    painter.drawImage(QRectF(dirty), face_,
                      QRectF(dirty.x() * ratio, dirty.y() * ratio, dirty.width() * ratio,
                             dirty.height() * ratio));
  }
  // Must follow the face, which would otherwise cover the shadows.
  paintShadows(painter, this, event->rect());
}

}  // namespace lumatel
