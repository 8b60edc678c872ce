/*
 * Paints the capsule in layers: face, gloss, rim and label. The same opacity and press transform
 * shape both the painting and the shadow handed out by castShadows, so the two stay matched while
 * the button is held or disabled. Size, wrapping and label text come from the base class.
 */
#include "app/kit/ChromeButton.h"

#include <QEvent>
#include <QPainter>
#include <QTransform>
#include <cmath>

#include "app/kit/Look.h"

namespace lumatel {

ChromeButton::ChromeButton(const QString& text, bool prominent, bool compact, QWidget* parent)
    : CapsuleTextButton(text, prominent, compact, {12.5, {15, 7}}, {11, {10, 4}}, parent) {}

QTransform ChromeButton::pressTransform() const {
  if (!isDown()) return {};
  const QPointF centre = QRectF(rect()).center();
  // The calls reach a point in reverse order: the centre moves to the origin, the scale applies,
  // then it moves back. On a 100-pixel width the left edge goes from 0 to 1 and the right from 100
  // to 99.
  return QTransform::fromTranslate(centre.x(), centre.y())
      .scale(0.98, 0.98)
      .translate(-centre.x(), -centre.y());
}

std::vector<CastShadow> ChromeButton::castShadows() const {
  // Opacity and scale apply to the whole button, its shadow included.
  const double opacity = faceOpacity();
  const QPainterPath outline = pressTransform().map(shape().path());
  if (isProminent()) {
    return {{outline,
             {(Look::current().accent * (0.55 * opacity)).color(), 5 * scale(),
              QPointF(0, 1.5 * scale())}}};
  }
  return {{outline,
           {QColor::fromRgbF(0, 0, 0, static_cast<float>(0.4 * opacity)), 2.5 * scale(),
            QPointF(0, 1.5 * scale())}}};
}

double ChromeButton::faceOpacity() const {
  // Disabled is tested first, so it wins over held down.
  if (!isEnabled()) return 0.45;
  return isDown() ? 0.75 : 1;
}

void ChromeButton::changeEvent(QEvent* event) {
  CapsuleTextButton::changeEvent(event);
  // The shadow's opacity depends on the enabled state, so a change there has to be announced as
  // well as repainted.
  if (event->type() == QEvent::EnabledChange) shadowChanged(this);
}

void ChromeButton::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  painter.setOpacity(faceOpacity());
  painter.setTransform(pressTransform());
  const QRectF area(rect());
  const KitShape face = shape();
  fillShape(painter, face, (isProminent() ? look.accentGlow() : look.chromeSoft()).over(area));
  const KitShape gloss = face.insetBy(1.5 * scale());
  fillShape(painter, gloss,
            topToCentre(gloss.rect, gradientStops({{0, QColor::fromRgbF(1, 1, 1, 0.45f)},
                                                   {1, Qt::transparent}})));
  strokeInside(painter, face, look.rim().over(area), scale());
  const QColor ink = isProminent() ? QColor(Qt::white) : QColor::fromRgbF(0, 0, 0, 0.82f);
  const QColor shadow =
      isProminent() ? QColor::fromRgbF(0, 0, 0, 0.5f) : QColor::fromRgbF(1, 1, 1, 0.65f);
  // Given less room than its label needs, the label is cut short with an ellipsis.
  drawTextWithShadow(painter, labelRect(), labelFlags(), shownLabel(), labelFont(), ink, shadow,
                     QPointF(0, scale()));
}

}  // namespace lumatel
