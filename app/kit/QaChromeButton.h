// The kit's text button: a capsule of dark greys (or of the accent when prominent) with a
// light-to-dark border and a short shadow, drawn at 0.75 opacity while held down.
#pragma once

#include "app/kit/KitButton.h"

namespace lumatel {

class QaChromeButton : public KitButton {
  Q_OBJECT

 public:
  explicit QaChromeButton(const QString& text, bool prominent = false, bool compact = false,
                          QWidget* parent = nullptr);

  bool isProminent() const { return prominent_; }
  bool isCompact() const { return compact_; }
  QFont labelFont() const { return font_; }
  // Left-and-right and above-and-below space around the label, in device pixels.
  QSizeF labelPadding() const;

  KitShape shape() const override;
  std::vector<CastShadow> castShadows() const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool prominent_;
  bool compact_;
  double scale_;
  QFont font_;
};

}  // namespace lumatel
