// The small heading of the chrome: its text in capitals, heavy, widely tracked, in the look's
// secondary colour. Narrower than its line, it wraps at spaces rather than lose its end.
#pragma once

#include "app/kit/PaintedText.h"

namespace lumatel {

class Caption : public PaintedText {
  Q_OBJECT

 public:
  explicit Caption(const QString& text, QWidget* parent = nullptr);

 protected:
  QColor textColor() const override;
};

}  // namespace lumatel
