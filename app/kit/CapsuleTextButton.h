// What the two capsule text buttons share (the chrome's ChromeButton and the kit's
// QaChromeButton): a bold label in a regular or a compact size, room around it, a capsule
// that takes the clicks, and a size of whole points at the building scale.
#pragma once

#include "app/kit/KitButton.h"

namespace lumatel {

class CapsuleTextButton : public KitButton {
  Q_OBJECT

 public:
  // The label's font size and its space (left-and-right, above-and-below) in points.
  struct Measures {
    double fontSize;
    QSizeF padding;
  };

  bool isProminent() const { return prominent_; }
  bool isCompact() const { return compact_; }
  QFont labelFont() const { return font_; }
  // The space around the label, in device pixels.
  QSizeF labelPadding() const { return measures_.padding * scale_; }

  KitShape shape() const override { return KitShape::capsule(QRectF(rect())); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  CapsuleTextButton(const QString& text, bool prominent, bool compact, Measures regular,
                    Measures small, QWidget* parent);

  double scale() const { return scale_; }

 private:
  bool prominent_;
  bool compact_;
  double scale_;
  Measures measures_;
  QFont font_;
};

}  // namespace lumatel
