// The kit's style: Fusion whatever the desktop runs, so every machine draws the same controls,
// with the lengths the style measures (scroll bars, slider grooves and handles, frames, layout
// margins) scaled by the interface zoom of the widget they are measured for, and check boxes
// drawn in the kit's own look. It also gives every widget it polishes the chrome's focus rule
// (ChromeFocus.h).
#pragma once

#include <QProxyStyle>

namespace lumatel {

class KitStyle : public QProxyStyle {
  Q_OBJECT

 public:
  KitStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

  using QProxyStyle::polish;
  void polish(QWidget* widget) override;

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  // Fusion measures a slider's groove and handle without asking for the widget, so at another
  // scale they are measured here, from the scaled metrics, for drawing and hit-testing alike.
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl subControl, const QWidget* widget = nullptr) const override;
};

}  // namespace lumatel
