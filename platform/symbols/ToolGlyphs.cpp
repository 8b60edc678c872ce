// The glyphs of the tool palette, one per editing tool, each drawn in the unit box of its side.
#include <cmath>
#include <numbers>
#include <span>

#include "platform/symbols/GlyphPaths.h"

namespace lumatel::Symbols {
namespace {

// Four arrows from the centre to the middle of each edge.
QPainterPath moveArrows(qreal s) {
  const Box b{s};
  const qreal head = 0.17, half = 0.15, w = b.length(0.085);
  QPainterPath cross = united({stroked(polyline({b.at(0.5, head), b.at(0.5, 1 - head)}), w, true),
                               stroked(polyline({b.at(head, 0.5), b.at(1 - head, 0.5)}), w, true)});
  return united(
      {cross,
       polygon({b.at(0.5, 0.03), b.at(0.5 + half, head + 0.02), b.at(0.5 - half, head + 0.02)}),
       polygon({b.at(0.5, 0.97), b.at(0.5 - half, 0.98 - head), b.at(0.5 + half, 0.98 - head)}),
       polygon({b.at(0.03, 0.5), b.at(head + 0.02, 0.5 - half), b.at(head + 0.02, 0.5 + half)}),
       polygon({b.at(0.97, 0.5), b.at(0.98 - head, 0.5 + half), b.at(0.98 - head, 0.5 - half)})});
}

// A rectangle drawn in dashes: an L at each corner and even dashes between them.
QPainterPath rectangleDashed(qreal s) {
  const Box b{s};
  const qreal left = 0.1, right = 0.9, top = 0.22, bottom = 0.78, arm = 0.14;
  const qreal w = b.length(0.08);
  QPainterPath marks;
  auto add = [&](const QPainterPath& line) {
    marks = marks.isEmpty() ? stroked(line, w, true) : marks.united(stroked(line, w, true));
  };
  add(polyline({b.at(left, top + arm), b.at(left, top), b.at(left + arm, top)}));
  add(polyline({b.at(right - arm, top), b.at(right, top), b.at(right, top + arm)}));
  add(polyline({b.at(right, bottom - arm), b.at(right, bottom), b.at(right - arm, bottom)}));
  add(polyline({b.at(left + arm, bottom), b.at(left, bottom), b.at(left, bottom - arm)}));
  for (const qreal x : {0.32, 0.54}) {
    add(polyline({b.at(x, top), b.at(x + arm, top)}));
    add(polyline({b.at(x, bottom), b.at(x + arm, bottom)}));
  }
  add(polyline({b.at(left, 0.44), b.at(left, 0.56)}));
  add(polyline({b.at(right, 0.44), b.at(right, 0.56)}));
  return marks;
}

// A circle drawn in eight dashes.
QPainterPath circleDashed(qreal s) {
  const Box b{s};
  const QRectF ring = b.rect(0.12, 0.12, 0.76, 0.76);
  QPainterPath marks;
  for (int i = 0; i < 8; ++i) {
    QPainterPath arc;
    arc.arcMoveTo(ring, i * 45.0 + 8);
    arc.arcTo(ring, i * 45.0 + 8, 29);
    const QPainterPath dash = stroked(arc, b.length(0.085), true);
    marks = marks.isEmpty() ? dash : marks.united(dash);
  }
  return marks;
}

// A rope loop with its end hanging down to the left.
QPainterPath lasso(qreal s) {
  const Box b{s};
  const qreal w = b.length(0.08);
  QPainterPath loop;
  loop.addEllipse(b.rect(0.1, 0.1, 0.8, 0.5));
  QPainterPath tail;
  tail.moveTo(b.at(0.3, 0.56));
  tail.cubicTo(b.at(0.26, 0.7), b.at(0.4, 0.74), b.at(0.32, 0.84));
  tail.cubicTo(b.at(0.28, 0.89), b.at(0.2, 0.9), b.at(0.16, 0.92));
  return united({stroked(loop, w), stroked(tail, w), disc(b.at(0.3, 0.58), b.length(0.07))});
}

// A slanted four-sided outline, as a polygon lasso draws it.
QPainterPath skew(qreal s) {
  const Box b{s};
  QPainterPath outline =
      polyline({b.at(0.3, 0.2), b.at(0.92, 0.2), b.at(0.7, 0.8), b.at(0.08, 0.8)});
  outline.closeSubpath();
  return stroked(outline, b.length(0.085));
}

// A four-pointed sparkle.
QPainterPath sparkle(QPointF centre, qreal radius) {
  const qreal r = radius, n = radius * 0.28;
  const qreal x = centre.x(), y = centre.y();
  return polygon({{x, y - r},
                  {x + n, y - n},
                  {x + r, y},
                  {x + n, y + n},
                  {x, y + r},
                  {x - n, y + n},
                  {x - r, y},
                  {x - n, y - n}});
}

QPainterPath wand(const Box& b) {
  return capsule(b.at(0.12, 0.88), b.at(0.6, 0.4), b.length(0.12));
}

QPainterPath wandAndStars(qreal s) {
  const Box b{s};
  return united({wand(b), sparkle(b.at(0.76, 0.24), b.length(0.18)),
                 sparkle(b.at(0.44, 0.14), b.length(0.1)),
                 sparkle(b.at(0.88, 0.56), b.length(0.1))});
}

QPainterPath wandAndRays(qreal s) {
  const Box b{s};
  QPainterPath glyph = wand(b);
  const QPointF tip = b.at(0.66, 0.34);
  for (const qreal degrees : {-135.0, -90.0, -45.0, 0.0, 45.0}) {
    const qreal a = degrees * std::numbers::pi / 180;
    const QPointF along(std::cos(a), std::sin(a));
    glyph = glyph.united(
        capsule(tip + along * b.length(0.14), tip + along * b.length(0.27), b.length(0.07)));
  }
  return glyph;
}

// Two interlocking corner marks.
QPainterPath crop(qreal s) {
  const Box b{s};
  const qreal w = b.length(0.1);
  return united(
      {stroked(polyline({b.at(0.28, 0.04), b.at(0.28, 0.72), b.at(0.96, 0.72)}), w, true),
       stroked(polyline({b.at(0.04, 0.28), b.at(0.72, 0.28), b.at(0.72, 0.96)}), w, true)});
}

// A brush on the diagonal: a pointed tuft at the lower left, the ferrule, the handle.
QPainterPath paintbrush(qreal s) {
  QPainterPath tuft;
  tuft.setFillRule(Qt::WindingFill);
  tuft.moveTo(0, 0.03);
  tuft.cubicTo(0.12, 0.04, 0.22, -0.13, 0.34, -0.115);
  tuft.lineTo(0.34, 0.115);
  tuft.cubicTo(0.22, 0.13, 0.12, 0.07, 0, 0.03);
  tuft.closeSubpath();
  const QPainterPath ferrule = roundedRect(QRectF(0.36, -0.11, 0.15, 0.22), 0.03);
  QPainterPath handle;
  handle.setFillRule(Qt::WindingFill);
  handle.moveTo(0.53, -0.085);
  handle.lineTo(0.93, -0.06);
  handle.arcTo(QRectF(0.87, -0.06, 0.12, 0.12), 90, -180);
  handle.lineTo(0.53, 0.085);
  handle.closeSubpath();
  return onDiagonal(united({tuft, ferrule, handle}), s, 1.2);
}

// An eraser block on the diagonal, its tip parted from the rest by a gap.
QPainterPath eraser(qreal s) {
  const QPainterPath block = roundedRect(QRectF(0.04, -0.2, 0.92, 0.4), 0.08);
  return onDiagonal(block.subtracted(roundedRect(QRectF(0.33, -0.3, 0.06, 0.6), 0)), s, 1.12);
}

// A fist with its index finger pointing up to the left.
QPainterPath handPointing(qreal s) {
  const Box b{s};
  return united({roundedRect(b.rect(0.34, 0.42, 0.56, 0.48), b.length(0.16)),
                 capsule(b.at(0.5, 0.54), b.at(0.14, 0.16), b.length(0.17)),
                 capsule(b.at(0.42, 0.84), b.at(0.26, 0.7), b.length(0.15))});
}

// A scalloped seal, as a stamp leaves it.
QPainterPath seal(qreal s) {
  const Box b{s};
  QPolygonF rim;
  constexpr int kSteps = 144;
  for (int i = 0; i <= kSteps; ++i) {
    const qreal a = 2 * std::numbers::pi * i / kSteps;
    const qreal r = 0.41 + 0.055 * std::cos(12 * a);
    rim << b.at(0.5 + r * std::cos(a), 0.5 + r * std::sin(a));
  }
  QPainterPath area;
  area.setFillRule(Qt::WindingFill);
  area.addPolygon(rim);
  area.closeSubpath();
  return area;
}

// A sticking plaster across the diagonal, its pad marked off and dotted.
QPainterPath bandage(qreal s) {
  QPainterPath strip = capsule(QPointF(0.12, 0), QPointF(0.88, 0), 0.36);
  for (const qreal x : {0.34, 0.66})
    strip = strip.subtracted(roundedRect(QRectF(x - 0.02, -0.3, 0.04, 0.6), 0));
  for (const QPointF dot :
       {QPointF(0.44, -0.06), QPointF(0.56, -0.06), QPointF(0.44, 0.06), QPointF(0.56, 0.06)}) {
    strip = strip.subtracted(disc(dot, 0.028));
  }
  return onDiagonal(strip, s, 1.06);
}

// A first-aid case: its handle and a cross cut from the body.
QPainterPath firstAidCase(qreal s) {
  const Box b{s};
  const QPainterPath body = roundedRect(b.rect(0.05, 0.27, 0.9, 0.62), b.length(0.11));
  const QPainterPath handle =
      stroked(roundedRect(b.rect(0.33, 0.13, 0.34, 0.2), b.length(0.06)), b.length(0.075));
  const QPainterPath cross = united({roundedRect(b.rect(0.44, 0.41, 0.12, 0.34), 0),
                                     roundedRect(b.rect(0.33, 0.52, 0.34, 0.12), 0)});
  return united({body, handle}).subtracted(cross);
}

// An eye: an almond with the iris ringed.
QPainterPath eye(qreal s) {
  const Box b{s};
  QPainterPath almond;
  almond.setFillRule(Qt::WindingFill);
  almond.moveTo(b.at(0.03, 0.5));
  almond.cubicTo(b.at(0.2, 0.2), b.at(0.8, 0.2), b.at(0.97, 0.5));
  almond.cubicTo(b.at(0.8, 0.8), b.at(0.2, 0.8), b.at(0.03, 0.5));
  almond.closeSubpath();
  return almond.subtracted(disc(b.at(0.5, 0.5), b.length(0.2)))
      .united(disc(b.at(0.5, 0.5), b.length(0.12)));
}

// A ring whose right half is filled: lightening, as the dodge tool does.
QPainterPath circleRightHalfFilled(qreal s) {
  const Box b{s};
  const QPainterPath ring = stroked(ellipse(b.rect(0.1, 0.1, 0.8, 0.8)), b.length(0.08));
  const QPainterPath half =
      ellipse(b.rect(0.1, 0.1, 0.8, 0.8)).intersected(roundedRect(b.rect(0.5, 0, 0.5, 1), 0));
  return ring.united(half);
}

// A flame with a tongue cut out of its foot.
QPainterPath flame(qreal s) {
  const Box b{s};
  QPainterPath outer;
  outer.setFillRule(Qt::WindingFill);
  outer.moveTo(b.at(0.5, 0.96));
  outer.cubicTo(b.at(0.26, 0.96), b.at(0.13, 0.78), b.at(0.17, 0.6));
  outer.cubicTo(b.at(0.21, 0.45), b.at(0.35, 0.39), b.at(0.36, 0.22));
  outer.cubicTo(b.at(0.46, 0.29), b.at(0.5, 0.38), b.at(0.5, 0.47));
  outer.cubicTo(b.at(0.58, 0.36), b.at(0.6, 0.18), b.at(0.53, 0.03));
  outer.cubicTo(b.at(0.76, 0.16), b.at(0.9, 0.42), b.at(0.86, 0.64));
  outer.cubicTo(b.at(0.83, 0.84), b.at(0.7, 0.96), b.at(0.5, 0.96));
  outer.closeSubpath();
  QPainterPath tongue;
  tongue.setFillRule(Qt::WindingFill);
  tongue.moveTo(b.at(0.5, 0.88));
  tongue.cubicTo(b.at(0.4, 0.88), b.at(0.35, 0.8), b.at(0.38, 0.73));
  tongue.cubicTo(b.at(0.41, 0.66), b.at(0.48, 0.62), b.at(0.5, 0.55));
  tongue.cubicTo(b.at(0.55, 0.62), b.at(0.63, 0.68), b.at(0.63, 0.77));
  tongue.cubicTo(b.at(0.63, 0.84), b.at(0.58, 0.88), b.at(0.5, 0.88));
  tongue.closeSubpath();
  return outer.subtracted(tongue);
}

// Water drops: the sponge soaks colour up.
QPainterPath drops(qreal s) {
  const Box b{s};
  return united({drop(b.at(0.38, 0.68), b.length(0.24)), drop(b.at(0.78, 0.4), b.length(0.13)),
                 drop(b.at(0.76, 0.84), b.length(0.1))});
}

// Soft dots, larger towards the middle: detail blurred away.
QPainterPath softDots(qreal s) {
  const Box b{s};
  QPainterPath dots;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const int away = std::abs(row - 1) + std::abs(column - 1);
      const qreal radius = away == 0 ? 0.15 : (away == 1 ? 0.1 : 0.065);
      const QPainterPath dot =
          disc(b.at(0.18 + 0.32 * column, 0.18 + 0.32 * row), b.length(radius));
      dots = dots.isEmpty() ? dot : dots.united(dot);
    }
  }
  return dots;
}

// A filled triangle with softened corners: a sharp point.
QPainterPath triangle(qreal s) {
  const Box b{s};
  QPainterPath corners = polyline({b.at(0.5, 0.12), b.at(0.92, 0.86), b.at(0.08, 0.86)});
  corners.closeSubpath();
  return united({polygon({b.at(0.5, 0.12), b.at(0.92, 0.86), b.at(0.08, 0.86)}),
                 stroked(corners, b.length(0.08))});
}

// A rounded square outline with its lower half filled.
QPainterPath squareBottomHalfFilled(qreal s) {
  const Box b{s};
  const QPainterPath square = roundedRect(b.rect(0.1, 0.1, 0.8, 0.8), b.length(0.15));
  return stroked(square, b.length(0.08))
      .united(square.intersected(roundedRect(b.rect(0, 0.5, 1, 0.5), 0)));
}

QPainterPath dropFill(qreal s) {
  const Box b{s};
  return drop(b.at(0.5, 0.63), b.length(0.3));
}

// A capital A beside a small a.
QPainterPath textFormat(qreal s) {
  const Box b{s};
  const qreal w = b.length(0.09);
  return united({stroked(polyline({b.at(0.06, 0.86), b.at(0.3, 0.16), b.at(0.54, 0.86)}), w),
                 stroked(polyline({b.at(0.15, 0.62), b.at(0.45, 0.62)}), w),
                 stroked(ellipse(b.rect(0.62, 0.56, 0.26, 0.3)), b.length(0.08)),
                 stroked(polyline({b.at(0.9, 0.54), b.at(0.9, 0.86)}), b.length(0.08))});
}

// A square outline lying over a circle outline.
QPainterPath squareOnCircle(qreal s) {
  const Box b{s};
  const qreal w = b.length(0.08);
  const QRectF square = b.rect(0.08, 0.08, 0.5, 0.5);
  const QPainterPath ring = stroked(ellipse(b.rect(0.3, 0.3, 0.62, 0.62)), w);
  const QPainterPath cover = roundedRect(square.adjusted(-w, -w, w, w), b.length(0.1));
  return ring.subtracted(cover).united(stroked(roundedRect(square, b.length(0.06)), w));
}

// A dropper on the diagonal: its tip at the lower left, the tube half full, the bulb.
QPainterPath eyedropper(qreal s) {
  const QPainterPath tip = polygon({QPointF(0.0, 0.0), QPointF(0.14, -0.06), QPointF(0.14, 0.06)});
  const QPainterPath tube = stroked(roundedRect(QRectF(0.14, -0.08, 0.48, 0.16), 0.03), 0.055);
  const QPainterPath fill = roundedRect(QRectF(0.14, -0.08, 0.26, 0.16), 0);
  const QPainterPath collar = roundedRect(QRectF(0.6, -0.16, 0.08, 0.32), 0.02);
  const QPainterPath bulb = capsule(QPointF(0.79, 0), QPointF(0.9, 0), 0.24);
  return onDiagonal(united({tip, tube, fill, collar, bulb}), s, 1.22);
}

// An open hand: the palm, four fingers and the thumb.
QPainterPath handRaised(qreal s) {
  const Box b{s};
  const qreal w = b.length(0.13);
  return united({roundedRect(b.rect(0.27, 0.44, 0.56, 0.5), b.length(0.2)),
                 capsule(b.at(0.34, 0.56), b.at(0.34, 0.24), w),
                 capsule(b.at(0.48, 0.5), b.at(0.48, 0.1), w),
                 capsule(b.at(0.62, 0.5), b.at(0.62, 0.14), w),
                 capsule(b.at(0.76, 0.58), b.at(0.76, 0.28), w),
                 capsule(b.at(0.36, 0.78), b.at(0.13, 0.54), w)});
}

}  // namespace

std::span<const GlyphEntry> toolGlyphs() {
  static constexpr GlyphEntry glyphs[]{
      {"arrow.up.and.down.and.arrow.left.and.right", moveArrows},
      {"rectangle.dashed", rectangleDashed},
      {"circle.dashed", circleDashed},
      {"lasso", lasso},
      {"skew", skew},
      {"wand.and.stars", wandAndStars},
      {"wand.and.rays", wandAndRays},
      {"crop", crop},
      {"paintbrush.pointed.fill", paintbrush},
      {"eraser.fill", eraser},
      {"hand.point.up.left.fill", handPointing},
      {"seal.fill", seal},
      {"bandage.fill", bandage},
      {"cross.case.fill", firstAidCase},
      {"eye.fill", eye},
      {"circle.lefthalf.filled.inverse", circleRightHalfFilled},
      {"flame.fill", flame},
      {"humidity.fill", drops},
      {"aqi.medium", softDots},
      {"triangle.fill", triangle},
      {"square.bottomhalf.filled", squareBottomHalfFilled},
      {"drop.fill", dropFill},
      {"textformat", textFormat},
      {"square.on.circle", squareOnCircle},
      {"eyedropper.halffull", eyedropper},
      {"hand.raised.fill", handRaised},
  };
  return glyphs;
}

}  // namespace lumatel::Symbols
