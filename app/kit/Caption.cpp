#include "app/kit/Caption.h"

#include "app/kit/KitFonts.h"
#include "app/kit/Look.h"

namespace lumatel {

// QString::toUpper maps by Unicode alone, whatever the locale.
Caption::Caption(const QString& text, QWidget* parent)
    : PaintedText(text, text.toUpper(), tracked(qaFont(9.5, FontWeight::heavy), 1.4), {}, parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setWrapping(true);
}

QColor Caption::textColor() const { return Look::current().dim.color(); }

}  // namespace lumatel
