// Drop shadows of kit widgets. A widget that casts one (a ShadowCaster) does not draw it: the
// nearest kit surface around it (the theme root, a panel) paints it under its children, so the
// shadow spills past the widget's frame without changing the layout. The blurred shapes are
// cached; nothing re-renders the widget itself, as a graphics effect would on every update.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <vector>

class QPainter;
class QRegion;
class QWidget;

namespace lumatel {

// A shadow as the design gives it: a colour (with its opacity), a blur radius (a Gaussian of
// sigma = radius / 2) and an offset. Radius and offset are device pixels.
struct ShadowSpec {
  QColor color;
  qreal radius = 0;
  QPointF offset;
};

// One shadow cast from `shape`, in the caster's own coordinates.
struct CastShadow {
  QPainterPath shape;
  ShadowSpec spec;
};

// Mixed into a QWidget subclass that casts shadows.
class ShadowCaster {
 public:
  virtual ~ShadowCaster() = default;
  virtual std::vector<CastShadow> castShadows() const = 0;

 protected:
  // Call once from the widget's constructor: its moves, resizes, showing and hiding then
  // repaint the shadow's area in its surface.
  static void watch(QWidget* caster);
  // Call when the shadow changes while the widget stays in place (a state change).
  static void shadowChanged(QWidget* caster);
};

// Mixed into a QWidget subclass that paints the shadows of the widgets inside it, down to the
// next surface inside (which paints its own).
class KitSurface {
 public:
  virtual ~KitSurface() = default;

 protected:
  // Paints, into `painter` over `self`, the shadows of every caster it holds that meet
  // `dirty`. Call from paintEvent before anything else is painted over the background.
  static void paintShadows(QPainter& painter, const QWidget* self, const QRect& dirty);
};

// The nearest surface around `widget` (never the widget itself); nullptr without one.
QWidget* surfaceAround(const QWidget* widget);

// A rendered shadow: premultiplied pixels and where their top-left corner lies relative to
// the caster's origin. Cached by shape, blur and colour.
struct ShadowImage {
  QImage pixels;
  QPoint origin;
};
ShadowImage renderShadow(const CastShadow& shadow);

// How far a shadow reaches beyond its shape.
int shadowReach(const ShadowSpec& spec);

}  // namespace lumatel
