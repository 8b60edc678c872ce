/*
 * Paints the histogram of the document its source names at that moment, as a filled curve on a
 * rounded well. Each paint asks the shared cache for counts, which may start a background count;
 * when that lands, countsArrived() triggers another paint that picks up the result. The view
 * itself keeps no counts, only the channel and the source.
 */
#include "app/panels/HistogramView.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/kit/KitPainters.h"
#include "app/kit/Look.h"
#include "app/panels/HistogramCache.h"

namespace lumatel {

std::optional<QColor> channelColor(int channel) {
  switch (channel) {
    case 1:
      return QColor(255, 59, 48);
    case 2:
      return QColor(40, 205, 65);
    case 3:
      return QColor(0, 122, 255);
    default:
      // No colour of its own: paintEvent() falls back to the look's text colour.
      return std::nullopt;
  }
}

HistogramView::HistogramView(DocumentSource document, int channel, QWidget* parent)
    : QWidget(parent), document_(std::move(document)), channel_(channel) {
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&HistogramCache::shared(), &HistogramCache::countsArrived, this,
          qOverload<>(&QWidget::update));
}

void HistogramView::setChannel(int channel) {
  if (channel == channel_) return;
  channel_ = channel;
  update();
}

std::optional<HistogramCounts> HistogramView::shownCounts() const {
  // Asked anew on every call, so a change of document needs no notice here beyond a repaint.
  const std::shared_ptr<LumatelDocument> document = document_ ? document_() : nullptr;
  if (!document) return std::nullopt;
  return HistogramCache::shared().counts(document, channel_);
}

QPainterPath HistogramView::graphPath(const HistogramCounts& counts, QSizeF size) {
  QPainterPath path;
  const std::int64_t most = *std::max_element(counts.begin(), counts.end());
  // Without this an all-zero histogram would divide by zero below.
  if (most <= 0 || size.isEmpty()) return path;
  const double w = size.width(), h = size.height();
  path.moveTo(0, h);
  for (int i = 0; i < 256; ++i) {
    const double share =
        static_cast<double>(counts[static_cast<std::size_t>(i)]) / static_cast<double>(most);
    // Dividing by 255 puts the last level exactly on the right edge. The square root lifts small
    // counts: a level with a quarter of the peak's count reaches half the height. Since y grows
    // downwards, the peak lies at 0.
    path.lineTo(i * w / 255, (1 - std::sqrt(share)) * h);
  }
  path.lineTo(w, h);
  path.closeSubpath();
  return path;
}

void HistogramView::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Look look = Look::current();
  const QPainterPath well = KitShape::roundedRect(QRectF(rect()), 8).path();
  painter.fillPath(well, look.well.color());
  painter.setClipPath(well);
  const std::optional<HistogramCounts> counts = shownCounts();
  // Until counts are known the empty well stays on show.
  if (!counts) return;
  const QPainterPath graph = graphPath(*counts, QSizeF(size()));
  if (graph.isEmpty()) return;
  painter.fillPath(graph, withOpacity(channelColor(channel_).value_or(look.text.color()), 0.7));
}

}  // namespace lumatel
