/*
 * Paints the capsule as gradient fill, border and label, in that order, so that the fill covers
 * neither of the others. The shadow is only described by castShadows(); paintEvent() does not draw
 * it. Both read isDown() and use the same 0.75, so that factor has to change in both places.
 */
#include "app/kit/QaChromeButton.h"

#include <QPainter>
#include <cmath>

#include "app/kit/QaroKit.h"

namespace lumatel {

QaChromeButton::QaChromeButton(const QString& text, bool prominent, bool compact, QWidget* parent)
    : CapsuleTextButton(text, prominent, compact, {12.5, {16, 8}}, {11, {12, 5}}, parent) {}

std::vector<CastShadow> QaChromeButton::castShadows() const {
  // The shadow fades with the button while it is held.
  const double opacity = isDown() ? 0.75 : 1;
  // While the button is held the shadow's alpha is 0.4 * 0.75 = 0.3. Its offset follows the scale:
  // 2 pixels down at scale 1, 4 at scale 2.
  return {{shape().path(),
           {QColor::fromRgbF(0, 0, 0, static_cast<float>(0.4 * opacity)), 3 * scale(),
            QPointF(0, 2 * scale())}}};
}

void QaChromeButton::paintEvent(QPaintEvent*) {
  const QaKitTheme theme = QaroKitHost::theme();
  QPainter painter(this);
  // Set before the first drawing call so that fill, border and label fade together.
  painter.setOpacity(isDown() ? 0.75 : 1);
  const QRectF area(rect());
  const KitShape capsule = shape();
  const QGradientStops fill = isProminent()
                                  ? gradientStops({{0, withOpacity(theme.accent, 0.95)},
                                                   {1, withOpacity(theme.accent, 0.6)}})
                                  : gradientStops({{0, QColor::fromRgbF(0.42f, 0.42f, 0.42f)},
                                                   {1, QColor::fromRgbF(0.16f, 0.16f, 0.16f)}});
  fillShape(painter, capsule, topToBottom(area, fill));
  strokeInside(painter, capsule,
               topToBottom(area, gradientStops({{0, QColor::fromRgbF(1, 1, 1, 0.55f)},
                                                {1, QColor::fromRgbF(0, 0, 0, 0.5f)}})),
               scale());
  painter.setFont(labelFont());
  painter.setPen(isProminent() ? QColor(Qt::white) : theme.text);
  painter.drawText(labelRect(), labelFlags(), shownLabel());
}

}  // namespace lumatel
