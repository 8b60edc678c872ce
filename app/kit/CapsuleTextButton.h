// What the two capsule text buttons share (the chrome's ChromeButton and the kit's
// QaChromeButton): a bold label in a regular or a compact size, room around it, a capsule
// that takes the clicks, and a size of whole points at the building scale. A button let wrap
// puts its label on more lines, broken at spaces, when it is narrower than the label's line;
// it then takes the rounded corners of its one-line capsule.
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

  // The label as drawn in the present width: whole (on one line, or wrapped when let), or cut
  // short with an ellipsis.
  QString shownLabel() const;
  // Where the label is drawn, and with which text flags.
  QRectF labelRect() const;
  int labelFlags() const;
  QStringList cutTexts() const override;

  // Lets the label wrap; the button then also gives up width down to its longest word.
  void setWrapping(bool wraps);
  bool hasHeightForWidth() const override { return wraps_; }
  int heightForWidth(int width) const override;

  KitShape shape() const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  CapsuleTextButton(const QString& text, bool prominent, bool compact, Measures regular,
                    Measures small, QWidget* parent);

  double scale() const { return scale_; }

 private:
  // The label wraps in the present width.
  bool isWrapped() const;

  bool prominent_;
  bool compact_;
  bool wraps_ = false;
  double scale_;
  Measures measures_;
  QFont font_;
};

}  // namespace lumatel
