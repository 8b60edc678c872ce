// Each glyph is drawn in a unit box and scaled to its size; lines are stroked into areas so
// every glyph fills alike, with the non-zero rule unless a cut-out needs the result's own.
#include "platform/symbols/LayerGlyphs.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace lumatel::Symbols {
namespace {

using Path = QPainterPath;

// Glyphs are built in a box of this side and scaled to their size at the end: boolean
// operations flatten curves to a fixed absolute tolerance, which a unit box would make coarse.
constexpr qreal K = 100;

QPointF at(QPointF unit) { return unit * K; }

// A path drawn in unit coordinates, brought to the building box.
Path big(const Path& unit) { return QTransform::fromScale(K, K).map(unit); }

// Points and width are unit measures, scaled here, so the result must not go through big again.
// The round caps reach half the width past both ends: a width of 0.1 adds 0.05 at each.
Path line(std::initializer_list<QPointF> points, qreal width) {
  Path path;
  bool first = true;
  for (const QPointF& point : points) {
    if (first) {
      path.moveTo(at(point));
    } else {
      path.lineTo(at(point));
    }
    first = false;
  }
  QPainterPathStroker stroker;
  stroker.setWidth(width * K);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  Path area = stroker.createStroke(path);
  area.setFillRule(Qt::WindingFill);
  return area;
}

// The outline of a shape already in the building box, `width` in unit measures.
Path outline(const Path& shape, qreal width) {
  QPainterPathStroker stroker;
  stroker.setWidth(width * K);
  // The cap style stays at the stroker's default, flat, so an open path given to outline ends
  // exactly at its end points, unlike one drawn by line.
  stroker.setJoinStyle(Qt::RoundJoin);
  Path area = stroker.createStroke(shape);
  area.setFillRule(Qt::WindingFill);
  return area;
}

Path polygon(std::initializer_list<QPointF> points) {
  QPolygonF corners;
  for (const QPointF& point : points) corners << at(point);
  Path path;
  path.addPolygon(corners);
  // addPolygon does not close the outline itself.
  path.closeSubpath();
  path.setFillRule(Qt::WindingFill);
  return path;
}

Path disc(QPointF centre, qreal radius) {
  Path path;
  path.addEllipse(at(centre), radius * K, radius * K);
  return path;
}

Path rounded(const QRectF& rect, qreal radius) {
  Path path;
  path.addRoundedRect(QRectF(at(rect.topLeft()), at(rect.bottomRight())), radius * K, radius * K);
  return path;
}

Path joined(std::initializer_list<Path> parts) {
  Path all;
  // Uniting with an empty path adds nothing, so callers may grow a glyph from an empty one in a
  // loop, as sliders does.
  for (const Path& part : parts) all = all.united(part);
  return all;
}

// The unit-box glyphs. Coordinates run from 0 to 1, y downwards.

Path almond() {
  Path eye;
  eye.moveTo(0.04, 0.5);
  // A quadratic curve gets only halfway to its control point: the upper lid peaks at y = 0.28, not
  // 0.06, and the lower one at 0.72.
  eye.quadTo(0.5, 0.06, 0.96, 0.5);
  eye.quadTo(0.5, 0.94, 0.04, 0.5);
  eye.closeSubpath();
  return big(eye);
}

Path eyeSlash() {
  // The slash is 0.09 wide but is cut out of the eye at 0.2, which leaves 0.055 clear on each
  // side. The cut comes before the union, or it would remove the slash as well.
  const Path slash = line({{0.14, 0.9}, {0.86, 0.1}}, 0.09);
  const Path eye = joined({outline(almond(), 0.08), disc({0.5, 0.5}, 0.13)});
  // A gap on either side of the slash keeps it apart from the eye.
  return joined({eye.subtracted(line({{0.14, 0.9}, {0.86, 0.1}}, 0.2)), slash});
}

Path arrowTurnLeftDown() {
  Path bend;
  bend.moveTo(0.86, 0.22);
  bend.lineTo(0.46, 0.22);
  bend.quadTo(0.3, 0.22, 0.3, 0.38);
  // The stem ends at 0.66, past the arrowhead's base at 0.6, so its flat end is hidden inside the
  // head.
  bend.lineTo(0.3, 0.66);
  return joined({outline(big(bend), 0.11), polygon({{0.12, 0.6}, {0.48, 0.6}, {0.3, 0.88}})});
}

Path chevronDown() { return line({{0.2, 0.36}, {0.5, 0.66}, {0.8, 0.36}}, 0.14); }
Path chevronRight() { return line({{0.36, 0.2}, {0.66, 0.5}, {0.36, 0.8}}, 0.14); }

Path sliders() {
  Path all;
  const qreal knobs[] = {0.32, 0.68, 0.46};
  for (int i = 0; i < 3; ++i) {
    // The rows fall at 0.22, 0.5 and 0.78, evenly about the middle of the box.
    const qreal y = 0.22 + 0.28 * i;
    all = joined({all, line({{0.08, y}, {0.92, y}}, 0.07), disc({knobs[i], y}, 0.1)});
  }
  return all;
}

Path folderShape() {
  Path folder;
  folder.moveTo(0.06, 0.26);
  folder.lineTo(0.38, 0.26);
  folder.lineTo(0.46, 0.34);
  folder.lineTo(0.94, 0.34);
  folder.lineTo(0.94, 0.82);
  folder.lineTo(0.06, 0.82);
  folder.closeSubpath();
  return big(folder);
}

// The rounded block raises the tab from 0.26 to 0.2. folderBadgePlus outlines the shape without
// it.
Path folderFill() { return joined({folderShape(), rounded({0.06, 0.2, 0.34, 0.14}, 0.04)}); }

Path folderBadgePlus() {
  const Path badge = disc({0.74, 0.7}, 0.22);
  // The folder is cut back to a radius of 0.27 around a badge of 0.22, so a ring of 0.05 stays
  // empty between them.
  const Path folder = outline(folderShape(), 0.07).subtracted(disc({0.74, 0.7}, 0.27));
  const Path plus =
      joined({line({{0.74, 0.6}, {0.74, 0.8}}, 0.07), line({{0.64, 0.7}, {0.84, 0.7}}, 0.07)});
  // The plus is a hole in the badge, not a mark on top, so whatever lies behind the glyph shows
  // through it.
  return joined({folder, badge.subtracted(plus)});
}

Path lockBody() { return rounded({0.18, 0.44, 0.64, 0.48}, 0.08); }

Path lockFill() {
  Path shackle;
  shackle.moveTo(0.32, 0.46);
  shackle.lineTo(0.32, 0.3);
  // Starting at the left and sweeping by -180 goes clockwise over the top to the right. Both legs
  // run down to 0.46, just inside the body, whose top edge is at 0.44.
  shackle.arcTo(QRectF(0.32, 0.1, 0.36, 0.36), 180, -180);
  shackle.lineTo(0.68, 0.46);
  return joined({lockBody(), outline(big(shackle), 0.1)});
}

Path lockOpen() {
  // The shackle swung up and free on the left, as an open padlock shows it.
  Path shackle;
  shackle.moveTo(0.68, 0.46);
  shackle.lineTo(0.68, 0.26);
  shackle.arcTo(QRectF(0.68, 0.06, 0.3, 0.3), 180, -180);
  shackle.lineTo(0.98, 0.3);
  // The shift is in unit measures, so it has to come before big. It puts the long leg at x = 0.32,
  // where it reaches into the body, and the short one at 0.62, where it stops at 0.3, clear of the
  // body's top at 0.44.
  shackle.translate(-0.36, 0);
  const Path body = rounded({0.1, 0.44, 0.6, 0.48}, 0.08);
  return joined({body, outline(big(shackle), 0.1).subtracted(body)});
}

Path fxMark() {
  Path f;
  f.moveTo(0.28, 0.86);
  f.lineTo(0.28, 0.3);
  f.quadTo(0.28, 0.14, 0.48, 0.16);
  return joined({outline(big(f), 0.1), line({{0.14, 0.42}, {0.44, 0.42}}, 0.09),
                 line({{0.54, 0.46}, {0.88, 0.86}}, 0.1), line({{0.88, 0.46}, {0.54, 0.86}}, 0.1)});
}

Path plusMark() {
  return joined({line({{0.5, 0.14}, {0.5, 0.86}}, 0.12), line({{0.14, 0.5}, {0.86, 0.5}}, 0.12)});
}

Path paintbrushFill() {
  const Path handle = line({{0.9, 0.1}, {0.5, 0.52}}, 0.14);
  Path tip;
  tip.moveTo(0.44, 0.5);
  tip.quadTo(0.58, 0.62, 0.48, 0.72);
  tip.quadTo(0.3, 0.9, 0.08, 0.92);
  tip.quadTo(0.18, 0.74, 0.26, 0.6);
  tip.quadTo(0.34, 0.46, 0.44, 0.5);
  tip.closeSubpath();
  tip.setFillRule(Qt::WindingFill);
  return joined({handle, big(tip)});
}

Path dashedBadgeRecord() {
  Path dashes;
  const qreal l = 0.06, t = 0.16, r = 0.84, b = 0.7;
  // Dashes along the top and bottom start at 0.06, 0.26, 0.46 and 0.66. Each is 0.1 long, but the
  // round caps add 0.035 at both ends, which narrows the gaps from 0.1 to 0.03. A wider stroke
  // would soon close them.
  for (qreal x = l; x < r; x += 0.2) {
    dashes = joined({dashes, line({{x, t}, {std::min(x + 0.1, r), t}}, 0.07)});
    dashes = joined({dashes, line({{x, b}, {std::min(x + 0.1, r), b}}, 0.07)});
  }
  // The sides get dashes at 0.28 and 0.48 only; the offsets keep them away from the corners, which
  // the horizontal dashes already mark.
  for (qreal y = t + 0.12; y < b - 0.05; y += 0.2) {
    dashes = joined({dashes, line({{l, y}, {l, std::min(y + 0.1, b)}}, 0.07)});
    dashes = joined({dashes, line({{r, y}, {r, std::min(y + 0.1, b)}}, 0.07)});
  }
  // The dashes are cleared to 0.26 around the badge's centre before the 0.19 disc is added,
  // leaving a gap of 0.07.
  return joined({dashes.subtracted(disc({0.76, 0.72}, 0.26)), disc({0.76, 0.72}, 0.19)});
}

Path arrowUp() {
  return joined({line({{0.5, 0.88}, {0.5, 0.22}}, 0.12),
                 line({{0.2, 0.44}, {0.5, 0.14}, {0.8, 0.44}}, 0.12)});
}

// This is arrowUp mirrored about the middle: each y is 1 minus its counterpart there, so a change
// to one needs the same change in the other.
Path arrowDown() {
  return joined({line({{0.5, 0.12}, {0.5, 0.78}}, 0.12),
                 line({{0.2, 0.56}, {0.5, 0.86}, {0.8, 0.56}}, 0.12)});
}

Path plusSquareOnSquare() {
  const Path front = rounded({0.28, 0.28, 0.64, 0.64}, 0.12);
  // The back square is cut by a box starting at 0.22. The front outline's outer edge lies at 0.28
  // - 0.035 = 0.245, so a thin gap of 0.025 separates the two.
  const Path back = outline(rounded({0.08, 0.08, 0.64, 0.64}, 0.12), 0.07)
                        .subtracted(rounded({0.22, 0.22, 0.76, 0.76}, 0.14));
  const Path plus =
      joined({line({{0.6, 0.44}, {0.6, 0.76}}, 0.08), line({{0.44, 0.6}, {0.76, 0.6}}, 0.08)});
  return joined({back, outline(front, 0.07), plus});
}

Path trash() {
  Path can;
  // The can is left open at the top. The lid's line, centred on 0.26 and 0.08 wide, reaches down
  // to 0.3, exactly where the walls begin.
  can.moveTo(0.22, 0.3);
  can.lineTo(0.28, 0.9);
  can.lineTo(0.72, 0.9);
  can.lineTo(0.78, 0.3);
  return joined({outline(big(can), 0.08), line({{0.12, 0.26}, {0.88, 0.26}}, 0.08),
                 line({{0.38, 0.24}, {0.4, 0.12}, {0.6, 0.12}, {0.62, 0.24}}, 0.07),
                 line({{0.42, 0.42}, {0.43, 0.76}}, 0.06),
                 line({{0.58, 0.42}, {0.57, 0.76}}, 0.06)});
}

// The adjustment kinds.

Path chartBarFill() {
  // In each bar the top and the height add up to 0.9, which keeps all three on one base line.
  return joined({rounded({0.08, 0.56, 0.22, 0.34}, 0.04), rounded({0.39, 0.3, 0.22, 0.6}, 0.04),
                 rounded({0.7, 0.1, 0.22, 0.8}, 0.04)});
}

Path curveBetweenPoints() {
  Path curve;
  curve.moveTo(0.18, 0.22);
  // The control points mirror each other through the centre of the box, as do the end rings. The
  // curve starts about 0.072 from its ring's centre, within the ring's band of 0.06 to 0.12, so
  // the two join without entering the hole by much.
  curve.cubicTo(0.32, 0.9, 0.68, 0.1, 0.82, 0.78);
  return joined({outline(big(curve), 0.08), outline(disc({0.14, 0.16}, 0.09), 0.06),
                 outline(disc({0.86, 0.84}, 0.09), 0.06)});
}

Path paintpaletteFill() {
  Path palette;
  palette.moveTo(0.5, 0.06);
  palette.cubicTo(0.9, 0.06, 1.0, 0.4, 0.9, 0.56);
  palette.cubicTo(0.8, 0.72, 0.6, 0.58, 0.58, 0.76);
  palette.cubicTo(0.56, 0.94, 0.4, 0.96, 0.3, 0.92);
  palette.cubicTo(0.04, 0.82, 0.0, 0.5, 0.1, 0.3);
  palette.cubicTo(0.18, 0.14, 0.34, 0.06, 0.5, 0.06);
  palette.closeSubpath();
  Path holes;
  // Inside this loop `at` is a point and hides the scaling function of that name. The points stay
  // in unit measures because disc scales them itself.
  for (const QPointF& at :
       {QPointF(0.3, 0.3), QPointF(0.52, 0.22), QPointF(0.74, 0.34), QPointF(0.24, 0.56)}) {
    holes = holes.united(disc(at, 0.08));
  }
  return big(palette).subtracted(holes);
}

Path halfDisc(bool left) {
  Path ring = outline(disc({0.5, 0.5}, 0.4), 0.08);
  Path half;
  half.moveTo(0.5, 0.1);
  // The arc starts at the top; 180 sweeps counter-clockwise through the left half and -180
  // clockwise through the right. Closing the path then draws the straight edge down the middle.
  half.arcTo(QRectF(0.1, 0.1, 0.8, 0.8), 90, left ? 180 : -180);
  half.closeSubpath();
  return joined({ring, big(half)});
}

Path sparkle(QPointF c, qreal r) {
  // The four inner corners sit at 0.28 of the radius along both axes; a smaller factor makes the
  // points thinner.
  const qreal w = r * 0.28;
  return polygon({{c.x(), c.y() - r},
                  {c.x() + w, c.y() - w},
                  {c.x() + r, c.y()},
                  {c.x() + w, c.y() + w},
                  {c.x(), c.y() + r},
                  {c.x() - w, c.y() + w},
                  {c.x() - r, c.y()},
                  {c.x() - w, c.y() - w}});
}

Path sparkles() {
  return joined(
      {sparkle({0.42, 0.56}, 0.36), sparkle({0.8, 0.2}, 0.16), sparkle({0.82, 0.8}, 0.12)});
}

Path cameraFilters() {
  return joined({outline(disc({0.5, 0.34}, 0.24), 0.07), outline(disc({0.34, 0.64}, 0.24), 0.07),
                 outline(disc({0.66, 0.64}, 0.24), 0.07)});
}

Path rectangleLeftHalfInsetFilled() {
  return joined(
      {outline(rounded({0.06, 0.2, 0.88, 0.6}, 0.1), 0.07), rounded({0.16, 0.3, 0.34, 0.4}, 0.05)});
}

Path squareStackDownForwardFill() {
  // Each sheet behind is cut by a box larger than the sheet in front. The front one starts at 0.52
  // and the middle one is cut from 0.46, which leaves 0.06 between them.
  return joined({rounded({0.14, 0.52, 0.72, 0.38}, 0.08),
                 outline(rounded({0.22, 0.3, 0.56, 0.3}, 0.06), 0.06)
                     .subtracted(rounded({0.1, 0.46, 0.8, 0.5}, 0.1)),
                 outline(rounded({0.3, 0.1, 0.4, 0.3}, 0.05), 0.06)
                     .subtracted(rounded({0.18, 0.26, 0.64, 0.4}, 0.08))});
}

Path squareSplitDiagonal() {
  const Path frame = outline(rounded({0.08, 0.08, 0.84, 0.84}, 0.12), 0.07);
  const Path lower = polygon({{0.08, 0.92}, {0.92, 0.08}, {0.92, 0.8}, {0.8, 0.92}});
  // The intersection trims the triangle's sharp ends to the frame's rounded corners, beyond which
  // they would stick out.
  return joined({frame, lower.intersected(rounded({0.08, 0.08, 0.84, 0.84}, 0.12))});
}

Path sunMaxFill() {
  Path sun = disc({0.5, 0.5}, 0.2);
  for (int i = 0; i < 8; ++i) {
    const qreal a = i * std::numbers::pi / 4;
    const QPointF d(std::cos(a), std::sin(a));
    // Rays stand 45 degrees apart. With their caps they span 0.28 to 0.48 from the centre, so they
    // clear the disc of radius 0.2 and stay within the box.
    sun = sun.united(line({QPointF(0.5, 0.5) + d * 0.32, QPointF(0.5, 0.5) + d * 0.44}, 0.08));
  }
  return sun;
}

Path plusminusCircleFill() {
  const Path marks =
      joined({line({{0.3, 0.36}, {0.7, 0.36}}, 0.08), line({{0.5, 0.18}, {0.5, 0.54}}, 0.08),
              line({{0.3, 0.7}, {0.7, 0.7}}, 0.08)});
  // The marks are united first and cut in one step, so the crossing of the plus is a single hole.
  return disc({0.5, 0.5}, 0.46).subtracted(marks);
}

Path arrowsInCircle() {
  const Path marks = joined({line({{0.26, 0.38}, {0.74, 0.38}}, 0.07),
                             line({{0.62, 0.26}, {0.74, 0.38}, {0.62, 0.5}}, 0.07),
                             line({{0.74, 0.64}, {0.26, 0.64}}, 0.07),
                             line({{0.38, 0.52}, {0.26, 0.64}, {0.38, 0.76}}, 0.07)});
  return disc({0.5, 0.5}, 0.46).subtracted(marks);
}

// draw takes no size: it returns the glyph in the building box, and layerGlyph does the scaling.
struct Entry {
  std::string_view name;
  Path (*draw)();
};

// Both lookups below read this table, so a name known to one is known to the other. Names should
// stay unique, because layerGlyph stops at the first match.
constexpr std::array kGlyphs{
    Entry{"eye.slash", eyeSlash},
    Entry{"arrow.turn.left.down", arrowTurnLeftDown},
    Entry{"chevron.down", chevronDown},
    Entry{"chevron.right", chevronRight},
    Entry{"slider.horizontal.3", sliders},
    Entry{"folder.fill", folderFill},
    Entry{"lock.fill", lockFill},
    Entry{"lock.open", lockOpen},
    Entry{"fx", fxMark},
    Entry{"plus", plusMark},
    Entry{"folder.badge.plus", folderBadgePlus},
    Entry{"paintbrush.fill", paintbrushFill},
    Entry{"rectangle.dashed.badge.record", dashedBadgeRecord},
    Entry{"arrow.up", arrowUp},
    Entry{"arrow.down", arrowDown},
    Entry{"plus.square.on.square", plusSquareOnSquare},
    Entry{"trash", trash},
    Entry{"chart.bar.fill", chartBarFill},
    Entry{"point.topleft.down.curvedto.point.bottomright.up", curveBetweenPoints},
    Entry{"paintpalette.fill", paintpaletteFill},
    Entry{"sparkles", sparkles},
    Entry{"circle.righthalf.filled", [] { return halfDisc(false); }},
    Entry{"camera.filters", cameraFilters},
    Entry{"rectangle.lefthalf.inset.filled", rectangleLeftHalfInsetFilled},
    Entry{"square.stack.3d.down.forward.fill", squareStackDownForwardFill},
    Entry{"square.split.diagonal.2x2.fill", squareSplitDiagonal},
    Entry{"sun.max.fill", sunMaxFill},
    Entry{"plusminus.circle.fill", plusminusCircleFill},
    Entry{"arrow.left.arrow.right.circle.fill", arrowsInCircle},
};

}  // namespace

bool hasLayerGlyph(std::string_view name) {
  return std::any_of(kGlyphs.begin(), kGlyphs.end(),
                     [&](const Entry& entry) { return entry.name == name; });
}

std::optional<QPainterPath> layerGlyph(std::string_view name, qreal size) {
  for (const Entry& entry : kGlyphs) {
    if (entry.name != name) continue;
    // The glyph is built anew on each call, boolean operations included; nothing is cached. For
    // size 16 the factor is 0.16, so the unit point 0.5, held as 50, lands at 8.
    return QTransform::fromScale(size / K, size / K).map(entry.draw());
  }
  return std::nullopt;
}

}  // namespace lumatel::Symbols
