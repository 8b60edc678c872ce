/*
 * Builds a window's content at the stored zoom factor and sizes it inside a scroll area. A changed
 * setting rebuilds the content, lays it out and scrolls home; showing or resizing the host only
 * does the last two. The frame stays for the host's whole life while the content in it is
 * replaced. Layout follows a rebuild because the frame's size depends on the new factor.
 */
#include "app/kit/QaZoomHost.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/kit/KitScale.h"
#include "app/kit/KitShadow.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {
namespace {

// What the user scrolls: the content at its zoomed size. It paints the shadows of the
// content's casters, so they scroll with it.
class ZoomFrame : public QWidget, public KitSurface {
 public:
  explicit ZoomFrame(QWidget* parent) : QWidget(parent) {
    // No margins or spacing, so the content gets the frame's whole size.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    paintShadows(painter, this, event->rect());
  }
};

}  // namespace

QaZoomHost::QaZoomHost(Factory content, QSizeF minSize, QWidget* parent)
    : QScrollArea(parent),
      factory_(std::move(content)),
      minSize_(minSize),
      zoom_(QaZoom::value()),
      frame_(new ZoomFrame(nullptr)),
      scheduler_(QaZoom::timerScheduler()) {
  setFrameShape(QFrame::NoFrame);
  // layOut() sizes the frame itself, so the scroll area must not resize it to the viewport.
  setWidgetResizable(false);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setWidget(frame_);
  // setWidget() turns background filling on for its widget, so this has to come after it.
  frame_->setAutoFillBackground(false);
  connect(&UserDefaults::standard(), &UserDefaults::changed, this, &QaZoomHost::settingChanged);
  build();
}

void QaZoomHost::settingChanged(const QString& key) {
  if (key != QaZoom::key) return;
  const double zoom = QaZoom::value();
  // The stored number can change without changing the factor: 2.5 and 3 both read as 2. The
  // content, with whatever state its widgets hold, is then kept.
  if (zoom == zoom_) return;
  zoom_ = zoom;
  build();
  layOut();
  QaZoom::scrollHome(this, scheduler_);
}

void QaZoomHost::build() {
  Kit::setHostScale(frame_, zoom_);
  if (content_ != nullptr) {
    // The old content is hidden and taken out of the layout at once, so it never shares the frame
    // with the new one. deleteLater() keeps it alive until the event loop runs, in case one of its
    // own widgets caused the change.
    content_->hide();
    frame_->layout()->removeWidget(content_);
    content_->deleteLater();
    content_ = nullptr;
  }
  // Widgets that read Kit::scale() in their constructors must be made inside this scope, so it has
  // to open before the factory runs.
  Kit::ScaleScope scope(zoom_);
  content_ = factory_ ? factory_() : nullptr;
  if (content_ != nullptr) {
    frame_->layout()->addWidget(content_);
    content_->show();
  }
}

void QaZoomHost::layOut() {
  const double z = zoom_;
  const QSize full = size();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
  // A shown bar narrows the other direction, whose rule is then checked again.
  bool across = false, down = false;
  double width = 0, height = 0;
  // Example: minimum 960 x 640, zoom 1, host 965 x 600, bars of 14. Pass one needs only the
  // vertical bar (640 > 601). That leaves a width of 951, so pass two needs the horizontal one as
  // well (960 > 952). Pass three finds the same two bars and stops.
  for (int pass = 0; pass < 3; ++pass) {
    const double w = full.width() - (down ? bar : 0);
    const double h = full.height() - (across ? bar : 0);
    width = std::max(minSize_.width(), w / z);
    height = std::max(minSize_.height(), h / z);
    // When the content just fills the viewport, w / z * z may differ from w by a rounding error;
    // the slack of 1 keeps that from showing a bar.
    const bool needAcross = width * z > w + 1;
    const bool needDown = height * z > h + 1;
    if (needAcross == across && needDown == down) break;
    // The flags only ever turn on, so the passes cannot swing back and forth. Two flags can change
    // in two passes at most, and the third computes the sizes for the final bars.
    across = across || needAcross;
    down = down || needDown;
  }
  setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  layoutSize_ = QSizeF(width, height);
  frame_->resize(static_cast<int>(std::lround(width * z)),
                 static_cast<int>(std::lround(height * z)));
}

// The constructor builds the content but does not lay it out, so the frame's size is set here and
// in resizeEvent().
void QaZoomHost::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  layOut();
  QaZoom::scrollHome(this, scheduler_);
}

void QaZoomHost::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  layOut();
  QaZoom::scrollHome(this, scheduler_);
}

}  // namespace lumatel
