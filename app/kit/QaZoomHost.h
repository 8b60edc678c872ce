// The interface-zoom host around a window's content. It builds the content at the stored
// factor z (every measure, font and style metric inside follows it) and lays it out at W x H
// points, W x H = max(minimum, viewport / z), so the content fills the viewport exactly while
// there is room and keeps its minimum size, scrolled, when there is not. A new factor builds
// the content again; a zoom change or a resize scrolls back to the top-left corner.
//
// The bars are classic Fusion bars, shown only when the content exceeds the viewport by more
// than a point: fading overlay indicators would make screenshots depend on timing.
#pragma once

#include <QScrollArea>
#include <QSizeF>
#include <functional>

#include "app/kit/QaZoom.h"

namespace lumatel {

class QaZoomHost : public QScrollArea {
  Q_OBJECT

 public:
  using Factory = std::function<QWidget*()>;

  explicit QaZoomHost(Factory content, QSizeF minSize = {960, 640}, QWidget* parent = nullptr);

  // The factor the content was built at.
  double zoom() const { return zoom_; }
  QWidget* content() const { return content_; }
  QSizeF minSize() const { return minSize_; }
  // W x H in points, as last laid out.
  QSizeF layoutSize() const { return layoutSize_; }

  // Tests hand in their own clock for the scrolling home.
  void setScheduler(QaZoom::Scheduler scheduler) { scheduler_ = std::move(scheduler); }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void settingChanged(const QString& key);
  void build();
  void layOut();

  Factory factory_;
  QSizeF minSize_;
  double zoom_;
  QWidget* frame_;
  QWidget* content_ = nullptr;
  QSizeF layoutSize_;
  QaZoom::Scheduler scheduler_;
};

}  // namespace lumatel
