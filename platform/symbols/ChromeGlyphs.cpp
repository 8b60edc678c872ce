// The glyphs of the window's chrome: the magnifiers of the zoom controls, the clear mark of
// search fields, the marks of the help, close, swap and reset buttons, and the text alignments.
#include <QTransform>
#include <numbers>
#include <span>

#include "platform/symbols/GlyphPaths.h"

namespace lumatel::Symbols {
namespace {

// The ring of a magnifier in a box of side s; its handle runs down to the lower right.
struct Lens {
  QPointF centre;
  qreal radius;
};

Lens lensIn(qreal s) { return {QPointF(0.42 * s, 0.42 * s), 0.30 * s}; }

QPainterPath magnifier(qreal s) {
  const Lens lens = lensIn(s);
  QPainterPath ring;
  ring.addEllipse(lens.centre, lens.radius, lens.radius);
  QPainterPath handle;
  const qreal reach = lens.radius * std::numbers::sqrt2 / 2;
  handle.moveTo(lens.centre + QPointF(reach, reach) * 1.05);
  handle.lineTo(QPointF(0.88 * s, 0.88 * s));
  return united({stroked(ring, 0.10 * s), stroked(handle, 0.14 * s)});
}

QPainterPath lensBar(qreal s, bool vertical) {
  const Lens lens = lensIn(s);
  const qreal half = lens.radius * 0.52;
  QPainterPath bar;
  if (vertical) {
    bar.moveTo(lens.centre + QPointF(0, -half));
    bar.lineTo(lens.centre + QPointF(0, half));
  } else {
    bar.moveTo(lens.centre + QPointF(-half, 0));
    bar.lineTo(lens.centre + QPointF(half, 0));
  }
  return stroked(bar, 0.09 * s);
}

QPainterPath magnifyingGlass(qreal s) { return magnifier(s); }

QPainterPath minusMagnifyingGlass(qreal s) { return united({magnifier(s), lensBar(s, false)}); }

QPainterPath plusMagnifyingGlass(qreal s) {
  return united({magnifier(s), lensBar(s, false), lensBar(s, true)});
}

// A filled disc with a cross cut out of it. The cross is one simple polygon (a plus turned by
// 45 degrees): cutting stroker outlines, which overlap themselves, leaves the disc whole.
QPainterPath xmarkCircleFill(qreal s) {
  QPainterPath disc;
  disc.addEllipse(QRectF(0.04 * s, 0.04 * s, 0.92 * s, 0.92 * s));
  const qreal arm = 0.23 * s, half = 0.05 * s;
  const QPointF corners[] = {{-half, -arm}, {half, -arm}, {half, -half}, {arm, -half},
                             {arm, half},   {half, half}, {half, arm},   {-half, arm},
                             {-half, half}, {-arm, half}, {-arm, -half}, {-half, -half}};
  QTransform turn;
  turn.translate(0.5 * s, 0.5 * s);
  turn.rotate(45);
  QPolygonF plus;
  for (const QPointF& corner : corners) plus << turn.map(corner);
  plus << plus.front();
  QPainterPath cross;
  cross.addPolygon(plus);
  return disc.subtracted(cross);
}

// A question mark: a hook over a stem, and the dot.
QPainterPath questionMark(qreal s) {
  const Box b{s};
  QPainterPath hook;
  const QRectF bend = b.rect(0.28, 0.1, 0.44, 0.42);
  hook.arcMoveTo(bend, 160);
  hook.arcTo(bend, 160, -230);
  hook.quadTo(b.at(0.5, 0.56), b.at(0.5, 0.66));
  return united({stroked(hook, b.length(0.13)), disc(b.at(0.5, 0.87), b.length(0.075))});
}

QPainterPath xmark(qreal s) {
  const Box b{s};
  const qreal w = b.length(0.14);
  return united({stroked(polyline({b.at(0.2, 0.2), b.at(0.8, 0.8)}), w),
                 stroked(polyline({b.at(0.8, 0.2), b.at(0.2, 0.8)}), w)});
}

// Two arrows, the upper one pointing left, the lower one right.
QPainterPath swapArrows(qreal s) {
  const Box b{s};
  const qreal w = b.length(0.09);
  return united({stroked(polyline({b.at(0.92, 0.3), b.at(0.26, 0.3)}), w),
                 polygon({b.at(0.04, 0.3), b.at(0.3, 0.12), b.at(0.3, 0.48)}),
                 stroked(polyline({b.at(0.08, 0.7), b.at(0.74, 0.7)}), w),
                 polygon({b.at(0.96, 0.7), b.at(0.7, 0.52), b.at(0.7, 0.88)})});
}

// A ring whose left half is filled.
QPainterPath circleLeftHalfFilled(qreal s) {
  const Box b{s};
  const QPainterPath circle = ellipse(b.rect(0.1, 0.1, 0.8, 0.8));
  return stroked(circle, b.length(0.08))
      .united(circle.intersected(roundedRect(b.rect(0, 0, 0.5, 1), 0)));
}

// Four lines of text, long and short in turn, set against the left, centred or against the
// right: the alignment choices of text layers.
QPainterPath alignedLines(qreal s, qreal anchor) {
  const Box b{s};
  const qreal lengths[] = {0.84, 0.52, 0.84, 0.52};
  QPainterPath lines;
  for (int i = 0; i < 4; ++i) {
    const qreal length = lengths[i];
    const qreal left = 0.08 + (0.84 - length) * anchor;
    const qreal y = 0.2 + i * 0.2;
    lines.addPath(stroked(polyline({b.at(left, y), b.at(left + length, y)}), b.length(0.1)));
  }
  return lines.simplified();
}

QPainterPath textAlignLeft(qreal s) { return alignedLines(s, 0); }
QPainterPath textAlignCenter(qreal s) { return alignedLines(s, 0.5); }
QPainterPath textAlignRight(qreal s) { return alignedLines(s, 1); }

}  // namespace

std::span<const GlyphEntry> chromeGlyphs() {
  static constexpr GlyphEntry glyphs[]{
      {"magnifyingglass", magnifyingGlass},
      {"minus.magnifyingglass", minusMagnifyingGlass},
      {"plus.magnifyingglass", plusMagnifyingGlass},
      {"xmark.circle.fill", xmarkCircleFill},
      {"questionmark", questionMark},
      {"xmark", xmark},
      {"arrow.left.arrow.right", swapArrows},
      {"circle.lefthalf.filled", circleLeftHalfFilled},
      {"text.alignleft", textAlignLeft},
      {"text.aligncenter", textAlignCenter},
      {"text.alignright", textAlignRight},
  };
  return glyphs;
}

}  // namespace lumatel::Symbols
