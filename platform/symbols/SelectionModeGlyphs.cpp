// The glyphs of the selection modes: a new selection, adding to it, subtracting from it and
// keeping the intersection of two.
#include <QPainterPathStroker>
#include <array>

#include "platform/symbols/GlyphPaths.h"

namespace lumatel::Symbols {
namespace {

constexpr qreal kLine = 0.08;

// The stroke straddles the outline, so the ink runs from 0.08 to 0.92 of the side and the inside
// stays clear from 0.16 to 0.84.
QPainterPath frame(const Box& box) {
  return stroked(roundedRect(box.rect(0.12, 0.12, 0.76, 0.76), box.length(0.12)),
                 box.length(kLine));
}

QPainterPath bar(const Box& box, bool vertical) {
  return stroked(vertical ? polyline({box.at(0.5, 0.32), box.at(0.5, 0.68)})
                          : polyline({box.at(0.32, 0.5), box.at(0.68, 0.5)}),
                 box.length(kLine));
}

QPainterPath square(qreal s) { return frame(Box{s}); }

QPainterPath plusSquare(qreal s) {
  const Box box{s};
  return united({frame(box), bar(box, false), bar(box, true)});
}

QPainterPath minusSquare(qreal s) {
  const Box box{s};
  return united({frame(box), bar(box, false)});
}

// Two overlapping squares in dashed outline, the part they share filled.
QPainterPath intersection(qreal s) {
  const Box box{s};
  const QPainterPath back = roundedRect(box.rect(0.06, 0.06, 0.58, 0.58), box.length(0.12));
  const QPainterPath front = roundedRect(box.rect(0.36, 0.36, 0.58, 0.58), box.length(0.12));
  QPainterPathStroker dashes;
  dashes.setWidth(box.length(kLine));
  dashes.setCapStyle(Qt::FlatCap);
  dashes.setJoinStyle(Qt::RoundJoin);
  // Dash lengths count in pen widths: 1.4 gives dashes of 0.112 of the side, 1.0 gaps of 0.08. The
  // flat cap matters, since square caps would add half a width at each end and close the gaps.
  dashes.setDashPattern(QList<qreal>{1.4, 1.0});
  // The squares span 0.06 to 0.64 and 0.36 to 0.94, so they share 0.36 to 0.64, centred on the
  // box.
  QPainterPath shared = back.intersected(front);
  shared.setFillRule(Qt::WindingFill);
  QPainterPath outlines = dashes.createStroke(back).united(dashes.createStroke(front));
  outlines.setFillRule(Qt::WindingFill);
  return united({outlines, shared});
}

constexpr std::array kGlyphs{
    GlyphEntry{"square", square},
    GlyphEntry{"plus.square", plusSquare},
    GlyphEntry{"minus.square", minusSquare},
    GlyphEntry{"square.on.square.intersection.dashed", intersection},
};

}  // namespace

// The table has static storage, so the span stays valid after the return.
std::span<const GlyphEntry> selectionModeGlyphs() { return kGlyphs; }

}  // namespace lumatel::Symbols
