#include "platform/symbols/OperationGlyphs.h"

#include <cmath>

namespace lumatel::Symbols {
namespace {

// An open tray with an arrow rising out of its middle.
QPainterPath squareAndArrowUp(qreal s) {
  const Box b{s};
  const qreal w = b.length(0.07);
  const QPainterPath tray = polyline({b.at(0.34, 0.4), b.at(0.2, 0.4), b.at(0.2, 0.9),
                                      b.at(0.8, 0.9), b.at(0.8, 0.4), b.at(0.66, 0.4)});
  const QPainterPath shaft = polyline({b.at(0.5, 0.64), b.at(0.5, 0.1)});
  const QPainterPath head = polyline({b.at(0.33, 0.26), b.at(0.5, 0.09), b.at(0.67, 0.26)});
  return united({stroked(tray, w), stroked(shaft, w), stroked(head, w)});
}

// Two arrows pointing apart along the diagonal, to the top left and the bottom right.
QPainterPath arrowsApartDiagonally(qreal s) {
  const Box b{s};
  const qreal w = b.length(0.08);
  const QPainterPath line = polyline({b.at(0.2, 0.2), b.at(0.8, 0.8)});
  const QPainterPath topLeft = polyline({b.at(0.2, 0.5), b.at(0.2, 0.2), b.at(0.5, 0.2)});
  const QPainterPath bottomRight = polyline({b.at(0.5, 0.8), b.at(0.8, 0.8), b.at(0.8, 0.5)});
  return united({stroked(line, w), stroked(topLeft, w), stroked(bottomRight, w)});
}

// A rectangle with arrows pointing out of its top and bottom edges.
QPainterPath rectangleExpandVertical(qreal s) {
  const Box b{s};
  const qreal w = b.length(0.07);
  QPainterPath frame;
  frame.addRoundedRect(b.rect(0.12, 0.34, 0.76, 0.32), b.length(0.05), b.length(0.05));
  const QPainterPath up = polyline({b.at(0.5, 0.26), b.at(0.5, 0.06)});
  const QPainterPath upHead = polyline({b.at(0.38, 0.16), b.at(0.5, 0.05), b.at(0.62, 0.16)});
  const QPainterPath down = polyline({b.at(0.5, 0.74), b.at(0.5, 0.94)});
  const QPainterPath downHead = polyline({b.at(0.38, 0.84), b.at(0.5, 0.95), b.at(0.62, 0.84)});
  return united({stroked(frame, w), stroked(up, w), stroked(upHead, w), stroked(down, w),
                 stroked(downHead, w)});
}

// A face: a ring, two eyes and a smile.
QPainterPath faceSmiling(qreal s) {
  const Box b{s};
  const QPainterPath ring = stroked(ellipse(b.rect(0.1, 0.1, 0.8, 0.8)), b.length(0.07));
  QPainterPath smile;
  smile.arcMoveTo(b.rect(0.3, 0.3, 0.4, 0.36), 200);
  smile.arcTo(b.rect(0.3, 0.3, 0.4, 0.36), 200, 140);
  return united({ring, disc(b.at(0.37, 0.4), b.length(0.055)),
                 disc(b.at(0.63, 0.4), b.length(0.055)), stroked(smile, b.length(0.07))});
}

// A dashed square with a pin through its centre and arrows in and out at its side.
QPainterPath selectionPinInOut(qreal s) {
  const Box b{s};
  const qreal w = b.length(0.06);
  QPainterPath dashes;
  // Four corners of a square, the gaps between them the dashes' spaces.
  for (const auto& [x, y, dx, dy] :
       {std::array<qreal, 4>{0.1, 0.1, 1, 1}, std::array<qreal, 4>{0.9, 0.1, -1, 1},
        std::array<qreal, 4>{0.1, 0.9, 1, -1}, std::array<qreal, 4>{0.9, 0.9, -1, -1}}) {
    dashes.addPath(polyline({b.at(x + dx * 0.22, y), b.at(x, y), b.at(x, y + dy * 0.22)}));
  }
  const QPainterPath pin = united({disc(b.at(0.5, 0.42), b.length(0.12)),
                                   stroked(polyline({b.at(0.5, 0.5), b.at(0.5, 0.72)}), w)});
  return united({stroked(dashes, w), pin});
}

// A ring buoy: a thick ring crossed by four bands.
QPainterPath lifepreserver(qreal s) {
  const Box b{s};
  const QPointF centre = b.at(0.5, 0.5);
  QPainterPath ring = disc(centre, b.length(0.42)).subtracted(disc(centre, b.length(0.2)));
  // The bands are clear cuts at the four diagonals.
  QPainterPath cuts;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const qreal angle = (45 + 90 * quarter) * M_PI / 180;
    const QPointF outward(std::cos(angle), std::sin(angle));
    cuts.addPath(
        stroked(polyline({centre + outward * b.length(0.18), centre + outward * b.length(0.46)}),
                b.length(0.06), true));
  }
  return ring.subtracted(cuts);
}

QPainterPath circle(qreal s) {
  const Box b{s};
  return stroked(ellipse(b.rect(0.14, 0.14, 0.72, 0.72)), b.length(0.08));
}

QPainterPath circleFill(qreal s) {
  const Box b{s};
  return disc(b.at(0.5, 0.5), b.length(0.4));
}

}  // namespace

std::span<const GlyphEntry> operationGlyphs() {
  static constexpr GlyphEntry glyphs[]{
      {"square.and.arrow.up", squareAndArrowUp},
      {"arrow.up.left.and.arrow.down.right", arrowsApartDiagonally},
      {"rectangle.expand.vertical", rectangleExpandVertical},
      {"face.smiling", faceSmiling},
      {"selection.pin.in.out", selectionPinInOut},
      {"lifepreserver", lifepreserver},
      {"circle", circle},
      {"circle.fill", circleFill},
  };
  return glyphs;
}

}  // namespace lumatel::Symbols
