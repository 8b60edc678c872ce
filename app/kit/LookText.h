// A one-line text of the chrome in one of the look's colours, read as it is drawn.
#pragma once

#include "app/kit/Look.h"
#include "app/kit/PaintedText.h"

namespace lumatel {

class LookText : public PaintedText {
  Q_OBJECT

 public:
  LookText(const QString& text, const QFont& font, LookColor Look::*color,
           QWidget* parent = nullptr);

 protected:
  QColor textColor() const override { return (Look::current().*color_).color(); }

 private:
  LookColor Look::*color_;
};

}  // namespace lumatel
