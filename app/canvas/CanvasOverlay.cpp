// What the canvas draws over the tiles: the ghost of a moved layer, the overlay's shape layers
// (inside the picture, in document points) and the brush ring (in view points).
#include <QPainter>
#include <QPen>
#include <cmath>

#include "app/canvas/CanvasWidget.h"
#include "engine/core/IRect.h"

namespace lumatel {
namespace {

const QColor kHandleFill = QColor::fromRgbF(0.15f, 0.55f, 1.0f, 0.95f);
const QColor kDimFill = QColor::fromRgbF(0, 0, 0, 0.55f);

// A stroke of the layer's width and dashes, in the painter's current units. Qt counts dashes
// in pen widths.
QPen strokeOf(const CanvasWidget::ShapeLayer& layer, const QColor& color) {
  QPen pen(color, layer.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  if (!layer.dash.empty()) {
    QList<qreal> pattern;
    for (double length : layer.dash) pattern.push_back(length / layer.lineWidth);
    pen.setDashPattern(pattern);
  }
  return pen;
}

void strokePath(QPainter& painter, const CanvasWidget::ShapeLayer& layer, const QColor& color) {
  if (layer.hidden || layer.path.isEmpty() || !(layer.lineWidth > 0)) return;
  painter.strokePath(layer.path, strokeOf(layer, color));
}

}  // namespace

void CanvasWidget::updateOverlay() {
  // The overlay's paths follow the model and the drag; the tools that draw them fill them in.
}

void CanvasWidget::toolChanged() {
  polyPoints_.clear();
  updateOverlay();
  cursorRing_.path = QPainterPath();
  update();
}

void CanvasWidget::paintGhost(QPainter& painter, const QRectF& picture) {
  if (ghost_.hidden || ghost_.image.isNull() || ghost_.frame.isEmpty()) return;
  const double s = pixelScale();
  painter.save();
  painter.setClipRect(picture);
  // Magnified pixel for pixel, reduced smoothly.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom() < 1);
  painter.drawImage(
      QRectF(picture.left() + static_cast<double>(ghost_.frame.x) * s,
             picture.top() + static_cast<double>(ghost_.frame.y) * s,
             static_cast<double>(ghost_.frame.w) * s, static_cast<double>(ghost_.frame.h) * s),
      ghost_.image);
  painter.restore();
}

void CanvasWidget::paintOverlay(QPainter& painter, const QRectF& picture) {
  painter.save();
  painter.setClipRect(picture);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double s = pixelScale();
  painter.setTransform(QTransform(s, 0, 0, s, picture.left(), picture.top()));
  if (!dim_.hidden && !dim_.path.isEmpty()) {
    QPainterPath dimmed = dim_.path;
    dimmed.setFillRule(Qt::OddEvenFill);
    painter.fillPath(dimmed, kDimFill);
  }
  strokePath(painter, antsWhite_, Qt::white);
  strokePath(painter, antsBlack_, Qt::black);
  strokePath(painter, preview_, Qt::white);
  if (!handles_.hidden && !handles_.path.isEmpty()) {
    QPainterPath marks = handles_.path;
    marks.setFillRule(Qt::WindingFill);
    painter.fillPath(marks, kHandleFill);
    strokePath(painter, handles_, Qt::white);
  }
  painter.restore();
}

void CanvasWidget::paintCursorRing(QPainter& painter) {
  if (cursorRing_.hidden || cursorRing_.path.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // View points, y up, to logical pixels.
  painter.setTransform(QTransform(scale_, 0, 0, -scale_, 0, height()));
  strokePath(painter, cursorRing_, Qt::white);
  painter.restore();
}

}  // namespace lumatel
