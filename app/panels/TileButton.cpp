/*
 * Measures and paints a button whose height depends on its width. The name is tried on one line,
 * then wrapped, then cut short, and the same tests decide the height, the text shown and the way
 * it is drawn, so the layout and the painting agree. Lengths are kept in points and multiplied by
 * scale_, which is read once at construction.
 */
#include "app/panels/TileButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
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
  // Taller than its one line when its name wraps: a fixed vertical policy would forbid that.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // This flag makes Qt's layouts ask heightForWidth() instead of relying on the size hint alone.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

KitShape TileButton::shape() const { return KitShape::roundedRect(QRectF(rect()), 10 * scale_); }

QTransform TileButton::pressTransform() const {
  if (!isDown()) return {};
  const QPointF centre = QRectF(rect()).center();
  // The calls read in reverse: a point is moved so that the centre is the origin, scaled, then
  // moved back. On a tile 200 wide the left edge goes to 100 - 97 = 3.
  return QTransform::fromTranslate(centre.x(), centre.y())
      .scale(0.97, 0.97)
      .translate(-centre.x(), -centre.y());
}

// At a scale of 1 a tile of 94 pixels leaves 94 - 8 = 86 for the name. A very narrow tile gives a
// negative room.
double TileButton::nameRoom(int width) const { return width - 2 * kSide * scale_; }

bool TileButton::nameFits(int width) const {
  // The 0.01 absorbs rounding, so a name exactly as wide as its room still counts as fitting.
  return QFontMetricsF(font_).horizontalAdvance(text()) <= nameRoom(width) + 0.01;
}

bool TileButton::nameWraps(int width) const {
  if (nameFits(width)) return false;
  // The rectangle is a million high, so just its width limits the text; max() keeps that width
  // positive. A single word wider than the room pushes the result beyond it, which is how an
  // unbreakable name is told apart.
  const QRectF wrapped = QFontMetricsF(font_).boundingRect(
      QRectF(0, 0, std::max(1.0, nameRoom(width)), 1e6), Qt::TextWordWrap, text());
  return wrapped.width() <= nameRoom(width) + 0.01;
}

double TileButton::nameHeight(int width) const {
  // A name that fits and one that will be cut both take a single line.
  if (!nameWraps(width)) return QFontMetricsF(font_).height();
  return wrappedHeight(font_, text(), nameRoom(width));
}

QString TileButton::shownName(int width) const {
  if (nameFits(width) || nameWraps(width)) return text();
  return QFontMetricsF(font_).elidedText(text(), Qt::ElideRight, nameRoom(width));
}

QStringList TileButton::cutTexts() const {
  return shownName(width()) == text() ? QStringList{} : QStringList{text()};
}

int TileButton::heightForWidth(int width) const {
  // The fixed parts add up to 6 + 16 + 3 + 6 = 31 points. Taking off 1e-6 before ceil() keeps a
  // rounding error from adding a pixel: 43.0000001 stays 43. The result is never below the
  // one-line hint.
  const double content = (kPadding + kSymbol + kGap + kPadding) * scale_ + nameHeight(width);
  return std::max(sizeHint().height(), static_cast<int>(std::ceil(content - 1e-6)));
}

QSize TileButton::sizeHint() const {
  // The hint measures the whole name on one line in points and converts to pixels at the end.
  const QSizeF name = textPoints(font_, text(), scale_);
  return Kit::pixelsHolding(QSizeF(std::max(name.width(), kSymbol) + 2 * kSide,
                                   kPadding + kSymbol + kGap + name.height() + kPadding),
                            scale_);
}

QSize TileButton::minimumSizeHint() const {
  // Just the symbol and its sides set the least width, 16 + 8 = 24 points, so a long name cannot
  // force a column wider.
  return {Kit::pixels(kSymbol + 2 * kSide, scale_), sizeHint().height()};
}

void TileButton::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Set before any drawing, so the tile, its border, the symbol and the name shrink together while
  // the geometry below stays in full-size coordinates.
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
  const double lines = nameHeight(width());
  // For a tile 100 high at a scale of 1 with a name 12 high, the block is 16 + 3 + 12 = 31 and
  // starts at 50 - 15.5 = 34.5.
  const double top = area.center().y() - (symbolSide + kGap * scale_ + lines) / 2;
  const QColor ink = look.text.color();
  drawSymbol(painter, symbol_,
             QRectF(area.center().x() - symbolSide / 2, top, symbolSide, symbolSide), ink);
  painter.setFont(font_);
  painter.setPen(ink);
  const QRectF name(area.left() + kSide * scale_, top + symbolSide + kGap * scale_,
                    nameRoom(width()), lines);
  // A name that is to be cut is drawn as a single line, matching the one line nameHeight()
  // reserved for it.
  const int wrap = nameWraps(width()) ? Qt::TextWordWrap : Qt::TextSingleLine;
  painter.drawText(name, Qt::AlignHCenter | Qt::AlignTop | wrap, shownName(width()));
}

}  // namespace lumatel
