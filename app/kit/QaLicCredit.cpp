/*
 * Shows the credit as one link-coloured line that opens the host's credit address when clicked, at
 * the scale read once in the constructor.
 */
#include "app/kit/QaLicCredit.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/kit/KitFonts.h"
#include "app/kit/QaroKit.h"
#include "app/kit/QaroMaker.h"

namespace lumatel {

QString QaLicCredit::creditText() {
  return QStringLiteral("by %1 (%2) · %3")
      .arg(QaroMaker::name(), QaroMaker::initialism(), QaroMaker::domain());
}

// font_ is built from scale_, so scale_ must stay declared before it: members are initialised in
// the order of their declaration.
QaLicCredit::QaLicCredit(QWidget* parent)
    : KitButton(creditText(), QString(), parent),
      scale_(Kit::scale()),
      font_(qaFont(11, FontWeight::semibold, scale_)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this,
          [] { QDesktopServices::openUrl(QaroKitHost::creditURL()); });
}

// Measures the same font and text that paintEvent() draws. With the fixed size policy a layout
// gives the widget exactly this size, so a change to one method needs the other checked.
QSize QaLicCredit::sizeHint() const {
  return Kit::pixels(textPoints(font_, text(), scale_), scale_);
}

void QaLicCredit::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font_);
  painter.setPen(palette().color(QPalette::Link));
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

}  // namespace lumatel
