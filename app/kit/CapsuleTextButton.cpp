#include "app/kit/CapsuleTextButton.h"

#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"

namespace lumatel {

CapsuleTextButton::CapsuleTextButton(const QString& text, bool prominent, bool compact,
                                     Measures regular, Measures small, QWidget* parent)
    : KitButton(text, QString(), parent),
      prominent_(prominent),
      compact_(compact),
      scale_(Kit::scale()),
      measures_(compact ? small : regular),
      font_(qaFont(measures_.fontSize, FontWeight::bold, scale_)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CapsuleTextButton::sizeHint() const {
  const QSizeF label = textPoints(font_, text(), scale_);
  const QSizeF pad = measures_.padding;
  return Kit::pixels(QSizeF(label.width() + 2 * pad.width(), label.height() + 2 * pad.height()),
                     scale_);
}

}  // namespace lumatel
