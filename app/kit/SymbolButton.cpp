/*
 * Paints a single symbol in one colour on a fixed square, whose side is worked out once from the
 * scale in force at construction.
 */
#include "app/kit/SymbolButton.h"

#include <QPainter>
#include <cmath>

#include "app/kit/KitScale.h"
#include "app/kit/KitSymbols.h"

namespace lumatel {

// The side is rounded to whole pixels and held to at least 1: 0.3 points at scale 1 rounds to 0
// and becomes 1.
SymbolButton::SymbolButton(std::string symbol, double points, QColor color, const QString& tooltip,
                           QWidget* parent)
    : KitButton(QString(), tooltip, parent),
      symbol_(std::move(symbol)),
      side_(std::max(1, static_cast<int>(std::lround(points * Kit::scale())))),
      color_(color) {
  setFixedSize(side_, side_);
}

void SymbolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (isDown()) painter.setOpacity(0.6);  // the plain style's only reaction to a press
  drawSymbol(painter, symbol_, rect(), color_);
}

}  // namespace lumatel
