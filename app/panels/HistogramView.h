// The small tonal graph: the counts of one channel of the whole picture as a filled area whose
// heights follow the square root of each count, the tallest reaching the top, over a rounded
// well. It has no size of its own and fills the frame it is given; it asks the shared cache
// for the counts each time it paints and paints again when new counts arrive.
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/panels/Histogram.h"

namespace lumatel {

class LumatelDocument;

// The colour a channel's graph and curve are drawn in: the standard red, green or blue for
// 1, 2, 3; none for the composite (the caller's own colour).
std::optional<QColor> channelColor(int channel);

class HistogramView : public QWidget {
  Q_OBJECT

 public:
  using DocumentSource = std::function<std::shared_ptr<LumatelDocument>()>;

  HistogramView(DocumentSource document, int channel, QWidget* parent = nullptr);

  int channel() const { return channel_; }
  void setChannel(int channel);
  // The counts the view would draw now (nothing without a picture or while they are counted).
  std::optional<HistogramCounts> shownCounts() const;

  // The outline of the counts in a W x H frame; empty when there is nothing to draw.
  static QPainterPath graphPath(const HistogramCounts& counts, QSizeF size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DocumentSource document_;
  int channel_;
};

}  // namespace lumatel
