/*
 * Fills a named glyph into the largest centred square of a box, either straight through a painter
 * or as a small widget whose side is fixed at construction.
 */
#include "app/kit/KitSymbols.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/kit/KitScale.h"
#include "platform/symbols/Symbols.h"

namespace lumatel {

void drawSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QBrush& brush) {
  const qreal side = std::min(box.width(), box.height());
  if (side <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A 30 by 20 box gives a side of 20 and moves the glyph 5 to the right.
  painter.translate(box.center() - QPointF(side / 2, side / 2));
  painter.fillPath(Symbols::path(name, side), brush);
  painter.restore();
}

// The scale is read once, here; rounding never yields less than one pixel.
SymbolView::SymbolView(std::string name, double points, QColor color, QWidget* parent)
    : QWidget(parent),
      name_(std::move(name)),
      side_(std::max(1, static_cast<int>(std::lround(points * Kit::scale())))),
      color_(color) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(side_, side_);
}

void SymbolView::setName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  update();
}

QSize SymbolView::sizeHint() const { return {side_, side_}; }

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawSymbol(painter, name_, rect(), color_);
}

}  // namespace lumatel
