#include "platform/symbols/Symbols.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>
#include <array>
#include <numbers>

#include "platform/symbols/LayerGlyphs.h"
#include "platform/symbols/SelectionModeGlyphs.h"

namespace lumatel::Symbols {
namespace {

// A stroked outline turned into a fillable area, so every glyph is filled alike.
QPainterPath stroked(const QPainterPath& line, qreal width) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  QPainterPath area = stroker.createStroke(line);
  area.setFillRule(Qt::WindingFill);
  return area;
}

// Boolean results carry the fill rule their outlines were made for; it is kept as it comes.
QPainterPath united(const QPainterPath& a, const QPainterPath& b) { return a.united(b); }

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
  return united(stroked(ring, 0.10 * s), stroked(handle, 0.14 * s));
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

QPainterPath minusMagnifyingGlass(qreal s) { return united(magnifier(s), lensBar(s, false)); }

QPainterPath plusMagnifyingGlass(qreal s) {
  return united(magnifier(s), united(lensBar(s, false), lensBar(s, true)));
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

QPainterPath placeholder(qreal s) {
  QPainterPath frame;
  frame.addRect(QRectF(0.18 * s, 0.18 * s, 0.64 * s, 0.64 * s));
  return stroked(frame, 0.08 * s);
}

struct Entry {
  std::string_view name;
  QPainterPath (*draw)(qreal size);
};

constexpr std::array kGlyphs{
    Entry{"magnifyingglass", magnifyingGlass},
    Entry{"minus.magnifyingglass", minusMagnifyingGlass},
    Entry{"plus.magnifyingglass", plusMagnifyingGlass},
    Entry{"xmark.circle.fill", xmarkCircleFill},
};

const Entry* find(std::string_view name) {
  const auto* found = std::find_if(kGlyphs.begin(), kGlyphs.end(),
                                   [&](const Entry& entry) { return entry.name == name; });
  return found == kGlyphs.end() ? nullptr : found;
}

}  // namespace

bool has(std::string_view name) {
  return find(name) != nullptr || hasLayerGlyph(name) || hasSelectionModeGlyph(name);
}

QPainterPath path(std::string_view name, qreal size) {
  if (size <= 0) return {};
  if (const Entry* entry = find(name)) return entry->draw(size);
  if (std::optional<QPainterPath> glyph = layerGlyph(name, size)) return *std::move(glyph);
  if (std::optional<QPainterPath> glyph = selectionModeGlyph(name, size)) return *std::move(glyph);
  return placeholder(size);
}

}  // namespace lumatel::Symbols
