#include "app/kit/QaChromeButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/kit/KitFonts.h"
#include "app/kit/QaroKit.h"

namespace lumatel {

QaChromeButton::QaChromeButton(const QString& text, bool prominent, bool compact, QWidget* parent)
    : KitButton(text, QString(), parent),
      prominent_(prominent),
      compact_(compact),
      scale_(Kit::scale()),
      font_(qaFont(compact ? 11 : 12.5, FontWeight::bold)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSizeF QaChromeButton::labelPadding() const {
  return compact_ ? QSizeF(12, 5) * scale_ : QSizeF(16, 8) * scale_;
}

QSize QaChromeButton::sizeHint() const {
  const QFontMetricsF metrics(font_);
  const QSizeF pad = labelPadding();
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * pad.width())),
          static_cast<int>(std::ceil(metrics.height() + 2 * pad.height()))};
}

KitShape QaChromeButton::shape() const { return KitShape::capsule(QRectF(rect())); }

std::vector<CastShadow> QaChromeButton::castShadows() const {
  // The shadow fades with the button while it is held.
  const double opacity = isDown() ? 0.75 : 1;
  return {{shape().path(),
           {QColor::fromRgbF(0, 0, 0, static_cast<float>(0.4 * opacity)), 3 * scale_,
            QPointF(0, 2 * scale_)}}};
}

void QaChromeButton::paintEvent(QPaintEvent*) {
  const QaKitTheme theme = QaroKitHost::theme();
  QPainter painter(this);
  painter.setOpacity(isDown() ? 0.75 : 1);
  const QRectF area(rect());
  const KitShape capsule = shape();
  const QGradientStops fill = prominent_
                                  ? gradientStops({{0, withOpacity(theme.accent, 0.95)},
                                                   {1, withOpacity(theme.accent, 0.6)}})
                                  : gradientStops({{0, QColor::fromRgbF(0.42f, 0.42f, 0.42f)},
                                                   {1, QColor::fromRgbF(0.16f, 0.16f, 0.16f)}});
  fillShape(painter, capsule, topToBottom(area, fill));
  strokeInside(painter, capsule,
               topToBottom(area, gradientStops({{0, QColor::fromRgbF(1, 1, 1, 0.55f)},
                                                {1, QColor::fromRgbF(0, 0, 0, 0.5f)}})),
               scale_);
  painter.setFont(font_);
  painter.setPen(prominent_ ? QColor(Qt::white) : theme.text);
  painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace lumatel
