/*
 * Draws a tone curve over a faint histogram and lets the mouse add, move and remove its points.
 * The points are not kept here: painting and dragging read them through the binding, and each drag
 * step writes the whole list back. Between press and release the only state is dragging_, the
 * index of the held point, so the list has to stay sorted by x for that index and its neighbours
 * to be right.
 */
#include "app/panels/CurvesEditor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/kit/KitPainters.h"
#include "app/kit/Look.h"
#include "app/panels/HistogramCache.h"
#include "engine/core/CurveTable.h"

namespace lumatel {
namespace {

// The grab and remove distances are in points and are multiplied by the scale before use; the gap
// is in curve units, one hundredth of the width.
constexpr double kGrabPoints = 10;
constexpr double kRemovePoints = 20;
constexpr double kMinGap = 0.01;

// NaN is caught first because clamp would let it through.
double unit(double value) { return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0); }

}  // namespace

CurvesEditor::CurvesEditor(Binding<std::vector<CurvePoint>> points,
                           HistogramView::DocumentSource document, int channel, double scale,
                           QWidget* parent)
    : QWidget(parent),
      points_(std::move(points)),
      document_(std::move(document)),
      channel_(channel),
      scale_(scale) {
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::CrossCursor);
  // Counts may be missing at the first paint, so the view repaints when the cache announces new
  // ones.
  connect(&HistogramCache::shared(), &HistogramCache::countsArrived, this,
          qOverload<>(&QWidget::update));
}

void CurvesEditor::setChannel(int channel) {
  if (channel == channel_) return;
  channel_ = channel;
  update();
}

// Turns a widget position into curve units, with y flipped because the widget counts downwards:
// (50, 25) in a 200 by 100 view gives (0.25, 0.75). Positions outside land on the nearest edge.
CurvePoint CurvesEditor::graphPoint(QPointF position, QSizeF size) {
  return {unit(position.x() / size.width()), unit(1 - position.y() / size.height())};
}

void CurvesEditor::paintEvent(QPaintEvent*) {
  const double w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Look look = Look::current();
  const QPainterPath well = KitShape::roundedRect(QRectF(rect()), 8).path();
  painter.fillPath(well, look.well.color());

  // The histogram of the same channel, faint.
  if (const std::shared_ptr<LumatelDocument> document = document_ ? document_() : nullptr) {
    if (const std::optional<HistogramCounts> counts =
            HistogramCache::shared().counts(document, channel_)) {
      const QPainterPath graph = HistogramView::graphPath(*counts, QSizeF(w, h));
      if (!graph.isEmpty()) {
        painter.save();
        painter.setOpacity(0.35);
        painter.setClipPath(well);
        painter.fillPath(well, look.well.color());
        painter.fillPath(graph,
                         withOpacity(channelColor(channel_).value_or(look.text.color()), 0.7));
        painter.restore();
      }
    }
  }

  const QColor dim = look.dim.color();
  painter.setPen(QPen(withOpacity(dim, 0.25), 0.7));
  for (const double f : {0.25, 0.5, 0.75}) {
    painter.drawLine(QPointF(f * w, 0), QPointF(f * w, h));
    painter.drawLine(QPointF(0, f * h), QPointF(w, f * h));
  }
  QPen diagonal(withOpacity(dim, 0.35), 0.8);
  diagonal.setDashPattern({3 / 0.8, 3 / 0.8});  // in pen widths: 3 pt on, 3 pt off
  painter.setPen(diagonal);
  painter.drawLine(QPointF(0, h), QPointF(w, 0));

  const std::vector<CurvePoint> points = points_.get();
  const std::vector<float> table = curveTable(points, 128);
  QPainterPath curve;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The 128 samples have 127 steps between them, so dividing by 127 puts the last one exactly on
    // the right edge.
    const QPointF at(static_cast<double>(i) * w / 127, (1 - table[i]) * h);
    if (i == 0) {
      curve.moveTo(at);
    } else {
      curve.lineTo(at);
    }
  }
  QPen stroke(channelColor(channel_).value_or(look.accent.color()), 2);
  stroke.setCapStyle(Qt::FlatCap);
  stroke.setJoinStyle(Qt::MiterJoin);
  painter.setPen(stroke);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(curve);

  // The handles: white discs with a dark border inside their edge.
  for (const CurvePoint& p : points) {
    const QRectF disc(p.x * w - 4.5, (1 - p.y) * h - 4.5, 9, 9);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(disc);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.6), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

// One routine serves press and move. Without a held point it grabs one nearby or adds a new one;
// then it moves or removes the held point and writes the list back.
void CurvesEditor::dragTo(QPointF position) {
  const double w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  const CurvePoint p = graphPoint(position, QSizeF(w, h));
  std::vector<CurvePoint> pts = points_.get();
  if (!dragging_) {
    const double grab = kGrabPoints * scale_;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      // The distance is measured in pixels, so the grab area stays round in a view that is not
      // square. Where several handles are in reach, the first from the left wins.
      if (std::hypot((pts[i].x - p.x) * w, (pts[i].y - p.y) * h) < grab) {
        dragging_ = i;
        break;
      }
    }
    if (!dragging_) {
      pts.push_back(p);
      std::stable_sort(pts.begin(), pts.end(),
                       [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
      // Sorting may have moved the new point, so its index is looked up again by value.
      dragging_ = static_cast<std::size_t>(std::find(pts.begin(), pts.end(), p) - pts.begin());
    }
  }
  if (dragging_ && *dragging_ < pts.size()) {
    const std::size_t i = *dragging_;
    const double out = kRemovePoints * scale_;
    // Tests the raw position, because p is already held to the graph and could never be outside.
    const bool outside = position.y() < -out || position.y() > h + out || position.x() < -out ||
                         position.x() > w + out;
    // Needs three points, so at least two remain to define the curve.
    if (outside && pts.size() >= 3) {
      pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
      dragging_.reset();
    } else {
      const double lo = i == 0 ? 0 : pts[i - 1].x + kMinGap;
      const double hi = i + 1 == pts.size() ? 1 : pts[i + 1].x - kMinGap;
      // Uses min and max because lo can exceed hi, which std::clamp does not allow. With
      // neighbours at 0.50 and 0.51, lo is 0.51 and hi 0.50, and the point goes to 0.50.
      pts[i] = {std::min(std::max(p.x, lo), hi), p.y};
    }
  }
  points_.set(pts);
  update();
}

void CurvesEditor::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragTo(event->position());
}

void CurvesEditor::mouseMoveEvent(QMouseEvent* event) {
  // The press grabbed the mouse, so moves keep coming outside the view.
  if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  dragTo(event->position());
}

void CurvesEditor::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // Letting go here makes the next press choose its point anew.
  dragging_.reset();
}

}  // namespace lumatel
