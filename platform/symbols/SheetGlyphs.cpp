#include "platform/symbols/SheetGlyphs.h"

namespace lumatel::Symbols {
namespace {

// A page with its top right corner folded over, and a plus on a clear disc at its lower right.
QPainterPath docBadgePlus(qreal s) {
  const Box b{s};
  QPainterPath page;
  page.moveTo(b.at(0.16, 0.1));
  page.lineTo(b.at(0.5, 0.1));
  page.lineTo(b.at(0.72, 0.32));
  page.lineTo(b.at(0.72, 0.9));
  page.lineTo(b.at(0.16, 0.9));
  page.closeSubpath();
  const QPainterPath fold = polyline({b.at(0.5, 0.1), b.at(0.5, 0.32), b.at(0.72, 0.32)});
  const QPointF centre = b.at(0.72, 0.74);
  const QPainterPath drawn = united({stroked(page, b.length(0.07)), stroked(fold, b.length(0.06))})
                                 .subtracted(disc(centre, b.length(0.26)));
  const qreal arm = b.length(0.15);
  const QPainterPath plus = united(
      {stroked(polyline({centre - QPointF(arm, 0), centre + QPointF(arm, 0)}), b.length(0.08)),
       stroked(polyline({centre - QPointF(0, arm), centre + QPointF(0, arm)}), b.length(0.08))});
  return united({drawn, plus});
}

// A camera body with its viewfinder hump, the lens a ring in a clear cut.
QPainterPath cameraFill(qreal s) {
  const Box b{s};
  const QPainterPath body = united({roundedRect(b.rect(0.06, 0.28, 0.88, 0.58), b.length(0.1)),
                                    roundedRect(b.rect(0.32, 0.16, 0.36, 0.2), b.length(0.05))});
  const QPointF lens = b.at(0.5, 0.58);
  return body.subtracted(disc(lens, b.length(0.2))).united(disc(lens, b.length(0.12)));
}

}  // namespace

std::span<const GlyphEntry> sheetGlyphs() {
  static constexpr GlyphEntry glyphs[]{
      {"doc.badge.plus", docBadgePlus},
      {"camera.fill", cameraFill},
  };
  return glyphs;
}

}  // namespace lumatel::Symbols
