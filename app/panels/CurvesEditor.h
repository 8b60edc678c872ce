// The graph a tone curve is shaped on: under the curve the same channel's histogram, a
// quarter grid and the dashed identity line; the curve drawn through the interpolation the
// adjustment renders with, and a handle on each point. A press is itself a drag: it grabs the
// first point within 10 pt or adds one, every move writes the list back through the binding,
// and a point dragged 20 pt outside the view goes while three or more remain. The editor holds
// no copy of the points: it reads and writes them through its binding.
#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "app/kit/Binding.h"
#include "app/panels/HistogramView.h"
#include "engine/core/AdjustmentSpec.h"

namespace lumatel {

class CurvesEditor : public QWidget {
  Q_OBJECT

 public:
  // `scale` is the interface scale: the grab and removal distances are in points.
  CurvesEditor(Binding<std::vector<CurvePoint>> points, HistogramView::DocumentSource document,
               int channel, double scale = 1, QWidget* parent = nullptr);

  int channel() const { return channel_; }
  void setChannel(int channel);
  // The index of the point being dragged, if any.
  std::optional<std::size_t> dragging() const { return dragging_; }

  // The graph point a view position stands for, each coordinate clamped to 0...1 (NaN as 0).
  static CurvePoint graphPoint(QPointF position, QSizeF size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // One change of the drag with the pointer at `position`.
  void dragTo(QPointF position);

  Binding<std::vector<CurvePoint>> points_;
  HistogramView::DocumentSource document_;
  int channel_;
  double scale_;
  std::optional<std::size_t> dragging_;
};

}  // namespace lumatel
