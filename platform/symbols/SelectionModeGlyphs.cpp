// Each glyph is drawn in a box of side K and scaled to its size at the end (boolean operations
// flatten curves to a fixed absolute tolerance); outlines are stroked into areas so every glyph
// fills alike with the non-zero rule.
#include "platform/symbols/SelectionModeGlyphs.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>
#include <array>

namespace lumatel::Symbols {
namespace {

using Path = QPainterPath;

constexpr qreal K = 100;
constexpr qreal kLine = 0.08 * K;

// The stroke of `shape` as an area; `dashed` breaks it into short dashes.
Path stroke(const Path& shape, bool dashed = false) {
  QPainterPathStroker stroker;
  stroker.setWidth(kLine);
  stroker.setJoinStyle(Qt::RoundJoin);
  stroker.setCapStyle(dashed ? Qt::FlatCap : Qt::RoundCap);
  if (dashed) stroker.setDashPattern(QList<qreal>{1.4, 1.0});
  Path area = stroker.createStroke(shape);
  area.setFillRule(Qt::WindingFill);
  return area;
}

// A rounded square from (x0, y0) to (x1, y1), in unit measures.
Path square(qreal x0, qreal y0, qreal x1, qreal y1) {
  Path path;
  const qreal radius = 0.12 * K;
  path.addRoundedRect(QRectF(QPointF(x0 * K, y0 * K), QPointF(x1 * K, y1 * K)), radius, radius);
  return path;
}

Path frame() { return stroke(square(0.12, 0.12, 0.88, 0.88)); }

Path bar(bool vertical) {
  Path path;
  if (vertical) {
    path.moveTo(0.5 * K, 0.32 * K);
    path.lineTo(0.5 * K, 0.68 * K);
  } else {
    path.moveTo(0.32 * K, 0.5 * K);
    path.lineTo(0.68 * K, 0.5 * K);
  }
  return stroke(path);
}

Path plainSquare() { return frame(); }
Path plusSquare() { return frame().united(bar(false)).united(bar(true)); }
Path minusSquare() { return frame().united(bar(false)); }

// Two overlapping squares in dashed outline, the part they share filled.
Path intersection() {
  const Path back = square(0.06, 0.06, 0.64, 0.64);
  const Path front = square(0.36, 0.36, 0.94, 0.94);
  Path shared = back.intersected(front);
  shared.setFillRule(Qt::WindingFill);
  return stroke(back, true).united(stroke(front, true)).united(shared);
}

struct Entry {
  std::string_view name;
  Path (*draw)();
};

constexpr std::array kGlyphs{
    Entry{"square", plainSquare},
    Entry{"plus.square", plusSquare},
    Entry{"minus.square", minusSquare},
    Entry{"square.on.square.intersection.dashed", intersection},
};

}  // namespace

bool hasSelectionModeGlyph(std::string_view name) {
  return std::any_of(kGlyphs.begin(), kGlyphs.end(),
                     [&](const Entry& entry) { return entry.name == name; });
}

std::optional<QPainterPath> selectionModeGlyph(std::string_view name, qreal size) {
  for (const Entry& entry : kGlyphs) {
    if (entry.name != name) continue;
    return QTransform::fromScale(size / K, size / K).map(entry.draw());
  }
  return std::nullopt;
}

}  // namespace lumatel::Symbols
