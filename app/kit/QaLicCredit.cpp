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

QaLicCredit::QaLicCredit(QWidget* parent)
    : KitButton(creditText(), QString(), parent), font_(qaFont(11, FontWeight::semibold)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this,
          [] { QDesktopServices::openUrl(QaroKitHost::creditURL()); });
}

QSize QaLicCredit::sizeHint() const {
  const QFontMetricsF metrics(font_);
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))),
          static_cast<int>(std::ceil(metrics.height()))};
}

void QaLicCredit::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font_);
  painter.setPen(palette().color(QPalette::Link));
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

}  // namespace lumatel
