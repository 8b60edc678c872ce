#include "app/panels/TileButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/kit/KitFonts.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/Look.h"

namespace lumatel {
namespace {

// In points: the symbol's box, the gap below it, the room above and below the content and at
// the name's sides.
constexpr double kSymbol = 16;
constexpr double kGap = 3;
constexpr double kPadding = 6;
constexpr double kSide = 4;

}  // namespace

TileButton::TileButton(std::string symbol, const QString& name, QWidget* parent)
    : KitButton(name, QString(), parent),
      symbol_(std::move(symbol)),
      scale_(Kit::scale()),
      font_(qaFont(9.5, FontWeight::bold, scale_)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

KitShape TileButton::shape() const { return KitShape::roundedRect(QRectF(rect()), 10 * scale_); }

QTransform TileButton::pressTransform() const {
  if (!isDown()) return {};
  const QPointF centre = QRectF(rect()).center();
  return QTransform::fromTranslate(centre.x(), centre.y())
      .scale(0.97, 0.97)
      .translate(-centre.x(), -centre.y());
}

QString TileButton::shownName(int width) const {
  return QFontMetricsF(font_).elidedText(text(), Qt::ElideRight, width - 2 * kSide * scale_);
}

QSize TileButton::sizeHint() const {
  const QSizeF name = textPoints(font_, text(), scale_);
  return Kit::pixels(QSizeF(std::max(name.width(), kSymbol) + 2 * kSide,
                            kPadding + kSymbol + kGap + name.height() + kPadding),
                     scale_);
}

QSize TileButton::minimumSizeHint() const {
  return {Kit::pixels(kSymbol + 2 * kSide, scale_), sizeHint().height()};
}

void TileButton::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(pressTransform());
  const QRectF area(rect());
  const KitShape tile = shape();
  fillShape(painter, tile,
            topToBottom(area, gradientStops({{0, look.raised.color()}, {1, look.deep.color()}})));
  if (isDown()) {
    strokeInside(painter, tile, look.accent.color(), scale_);
  } else {
    strokeInside(painter, tile, look.rim().over(area), scale_);
  }

  // The symbol and the name, centred together.
  const double symbolSide = kSymbol * scale_;
  const double nameHeight = QFontMetricsF(font_).height();
  const double top = area.center().y() - (symbolSide + kGap * scale_ + nameHeight) / 2;
  const QColor ink = look.text.color();
  drawSymbol(painter, symbol_,
             QRectF(area.center().x() - symbolSide / 2, top, symbolSide, symbolSide), ink);
  painter.setFont(font_);
  painter.setPen(ink);
  painter.drawText(QRectF(area.left(), top + symbolSide + kGap * scale_, area.width(), nameHeight),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, shownName(width()));
}

}  // namespace lumatel
