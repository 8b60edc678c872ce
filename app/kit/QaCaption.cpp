/*
 * Sets capitals in a heavy 10-point font with 1.1 tracking and asks the host for the theme's dim
 * colour at each textColor() call instead of storing it.
 */
#include "app/kit/QaCaption.h"

#include "app/kit/KitFonts.h"
#include "app/kit/QaroKit.h"

namespace lumatel {

QaCaption::QaCaption(const QString& text, QWidget* parent)
    : PaintedText(text, text.toUpper(), tracked(qaFont(10, FontWeight::heavy), 1.1), {}, parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QColor QaCaption::textColor() const { return QaroKitHost::theme().dim; }

}  // namespace lumatel
