// The kit's own caption: its text in capitals, heavy, tracked, in the kit's secondary colour.
#pragma once

#include "app/kit/PaintedText.h"

namespace lumatel {

class QaCaption : public PaintedText {
  Q_OBJECT

 public:
  explicit QaCaption(const QString& text, QWidget* parent = nullptr);

 protected:
  QColor textColor() const override;
};

}  // namespace lumatel
