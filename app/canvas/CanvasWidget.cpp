// The canvas's session, tiles, flushing, view transform and painting.
#include "app/canvas/CanvasWidget.h"

#include <QDebug>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <chrono>
#include <cmath>
#include <exception>

#include "app/canvas/ViewGeometry.h"
#include "app/kit/KitScale.h"
#include "app/model/LumatelModel.h"
#include "engine/document/LumatelRenderer.h"
#include "platform/dispatch/DispatchQueues.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {

// What the model calls on its canvas, passed on while the widget exists.
class CanvasWidget::ModelCanvas final : public CanvasView {
 public:
  // Each call below checks the pointer first, so a view that outlives its widget for a moment
  // turns into one that does nothing.
  explicit ModelCanvas(CanvasWidget* widget) : widget_(widget) {}

  void showSession(const std::shared_ptr<DocSession>& session) override {
    if (widget_) widget_->showSession(session);
  }
  void clear() override {
    if (widget_) widget_->clear();
  }
  void refresh() override {
    if (widget_) widget_->refresh();
  }
  void fit() override {
    if (widget_) widget_->fit();
  }
  void actualPixels() override {
    if (widget_) widget_->actualPixels();
  }
  void zoomStep(bool in) override {
    if (widget_) widget_->zoomStep(in);
  }
  void toolChanged() override {
    if (widget_) widget_->toolChanged();
  }
  void updateOverlay() override {
    if (widget_) widget_->updateOverlay();
  }
  void prefsChanged() override {
    if (widget_) widget_->prefsChanged();
  }
  // With the widget gone the canvas reads as idle, so nobody waits for a drag that cannot end.
  bool isBusy() const override { return widget_ && widget_->isBusy(); }

 private:
  // Qt sets this to null when the widget is destroyed; a plain pointer would dangle.
  QPointer<CanvasWidget> widget_;
};

CanvasWidget::CanvasWidget(QWidget* parent)
    : QWidget(parent),
      view_(std::make_shared<ModelCanvas>(this)),
      scale_(Kit::scale()),
      renderer_([](const LumatelDocument& document, std::span<const int> tiles) {
        return LumatelRenderer::tileImages(document, tiles);
      }) {
  setFocusPolicy(Qt::StrongFocus);
  // Tracking delivers moves with no button held, and the next line does the same for the pen.
  setMouseTracking(true);
  setTabletTracking(true);
  setAcceptDrops(true);
  // A steady clock, so a change of the system time cannot make the ants jump.
  antsClock_ = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  wallClock_ = [] {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  connect(&antsTimer_, &QTimer::timeout, this, [this] { marchAnts(); });
}

CanvasWidget::~CanvasWidget() = default;

// Only stores the model. The checkerboard takes up its preferences at the next rebuildTiles() or
// prefsChanged(), and the overlay at the next updateOverlay().
void CanvasWidget::setModel(LumatelModel* model) { model_ = model; }

LumatelDocument* CanvasWidget::doc() const { return session_ ? session_->doc().get() : nullptr; }

// ---- Session and tiles ----

void CanvasWidget::showSession(const DocSessionPtr& session) {
  if (!session) {
    clear();
    return;
  }
  session_ = session;
  // A raw pointer, compared in the callback but not dereferenced there. Capturing the session
  // instead would let the document's own callback keep the session, and with it the document,
  // alive.
  LumatelDocument* const shown = session->doc().get();
  // The callback outlives neither concern: a canvas that is gone, or shows another picture by
  // now, does nothing.
  session->doc()->setOnGridChange([canvas = QPointer<CanvasWidget>(this), shown] {
    if (canvas && canvas->doc() == shown) canvas->rebuildTiles();
  });
  rebuildTiles();
  // In a view that is still too narrow needsFit stays set, and layOutView fits the picture at a
  // later resize or show.
  if (session->needsFit && viewBounds().size.width > ViewGeometry::kNarrowestFitWidth) {
    fit();
    session->needsFit = false;
  }
  // Needed for a session that keeps its own zoom and pan, where fit() has not run.
  applyViewTransform();
}

// The grid callback stays on the old document, but doc() is null from here on, so it no longer
// matches and does nothing.
void CanvasWidget::clear() {
  session_.reset();
  tiles_.clear();
  viewCache_.drop();
  planeHidden_ = true;
  ants_.clear();
  antsSelection_.reset();
  updateAntsTimer();
  update();
}

void CanvasWidget::rebuildTiles() {
  if (!session_) return;
  LumatelDocument& document = *session_->doc();
  planeHidden_ = false;
  tiles_.rebuild(document.grid());
  updateChecker();
  viewCache_.invalidate();
  update();
  // rebuild() leaves the records without images, so each tile has to be marked, or flush() would
  // render only those that happened to be dirty.
  document.markAllDirty();
  flush();
}

void CanvasWidget::flush() {
  // Cleared before any early return; left set, it would keep scheduleFlush from ever posting
  // again.
  flushScheduled_ = false;
  if (!session_) return;
  LumatelDocument& document = *session_->doc();
  // Taking the list also removes the marks from the document, which is why a failed rendering has
  // to put them back.
  const std::vector<int> dirty = document.takeDirtyTiles();
  if (dirty.empty()) return;
  std::map<int, Image> images;
  try {
    images = renderer_(document, dirty);
  } catch (const std::exception& error) {
    // Out of memory, most likely: the tiles stay dirty for the next flush, the old pixels on
    // screen, and nothing leaves the event loop.
    qWarning("Lumatel: the canvas could not draw %zu tiles: %s", dirty.size(), error.what());
    document.markDirty(dirty);
    return;
  }
  std::vector<std::pair<int, QImage>> tiles;
  tiles.reserve(dirty.size());
  for (int index : dirty) {
    const auto it = images.find(index);
    // A tile the renderer returned nothing for is stored with a null image, so each dirty index
    // still gets an entry.
    tiles.emplace_back(index, it == images.end() ? QImage() : toQImage(it->second));
  }
  updatePicture(tiles_.store(tiles));
}

// A direct flush() may run before the queued one; the queued one then finds no dirty tiles and
// returns. The weak pointer covers a widget destroyed while the call waits in the queue.
void CanvasWidget::scheduleFlush() {
  if (flushScheduled_) return;
  flushScheduled_ = true;
  mainQueueAsync([canvas = QPointer<CanvasWidget>(this)] {
    if (canvas) canvas->flush();
  });
}

void CanvasWidget::refresh() {
  flush();
  updateOverlay();
}

void CanvasWidget::updateChecker() {
  checker_.setSide(model_ ? model_->prefs().checkerSize : CheckerBoard::kDefaultSide);
  // The checkerboard is part of the cached plane, so new squares would not show while the old
  // plane is kept.
  viewCache_.invalidate();
}

void CanvasWidget::prefsChanged() {
  updateChecker();
  update();
}

std::size_t CanvasWidget::cacheBytes() const {
  return tiles_.bytes() + checker_.bytes() + shadow_.bytes();
}

std::size_t CanvasWidget::overlayBytes() const { return viewCache_.bytes() + ants_.bytes(); }

// ---- View transform, fit and zoom ----

RectF CanvasWidget::viewBounds() const { return RectF(0, 0, width() / scale_, height() / scale_); }

AffineTransform CanvasWidget::viewTransform() const {
  if (!session_) return AffineTransform::identity();
  const TileGrid& grid = session_->doc()->grid();
  return ViewGeometry::viewTransform(
      SizeF{static_cast<double>(grid.width()), static_cast<double>(grid.height())}, viewBounds(),
      session_->zoom, session_->pan);
}

void CanvasWidget::applyViewTransform() {
  // nearest_ is part of the view cache's key, so a change of filter makes the cached plane
  // unusable without an explicit invalidate.
  nearest_ = session_ && ViewGeometry::magnifiesNearest(session_->zoom);
  update();
  updateOverlay();
  if (model_) model_->announceViewChange();
}

// Undoes the view transform first, which gives a plane point with y up, then flips y by the
// picture's height: in a picture 100 high, plane y 30 is document y 70. viewPoint takes the same
// two steps in reverse.
PointF CanvasWidget::canvasPoint(PointF view) const {
  if (!session_) return {};
  const PointF plane = viewTransform().inverted().apply(view);
  return {plane.x, session_->doc()->grid().height() - plane.y};
}

PointF CanvasWidget::viewPoint(PointF document) const {
  if (!session_) return {};
  return viewTransform().apply({document.x, session_->doc()->grid().height() - document.y});
}

double CanvasWidget::zoom() const { return session_ ? session_->zoom : 1.0; }

void CanvasWidget::fit() {
  const RectF bounds = viewBounds();
  // The same limit that showSession and layOutView test before they clear needsFit, so the flag is
  // not cleared by a fit that did nothing.
  if (!session_ || bounds.size.width <= ViewGeometry::kNarrowestFitWidth) return;
  const TileGrid& grid = session_->doc()->grid();
  session_->zoom = ViewGeometry::fitZoom(
      bounds.size, SizeF{static_cast<double>(grid.width()), static_cast<double>(grid.height())});
  session_->pan = {};
  applyViewTransform();
  if (model_) model_->announceViewChange();
}

void CanvasWidget::actualPixels() {
  if (!session_) return;
  session_->zoom = 1;
  session_->pan = {};
  applyViewTransform();
  if (model_) model_->announceViewChange();
}

void CanvasWidget::setZoom(double wanted, std::optional<PointF> around) {
  // A zoom that is not a number would pass into the pan as well, and the session would keep both.
  if (!session_ || !std::isfinite(wanted)) return;
  const RectF bounds = viewBounds();
  const PointF anchor = around.value_or(
      PointF{bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2});
  if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y)) return;
  // Must be read before the zoom changes. The anchor's document point is then located again at the
  // new zoom, and the pan takes up the difference. In a view 400 wide with no pan, anchor x 300
  // lies 100 right of the centre; going from zoom 1 to 2 moves its point to 400, so the pan
  // changes by -100.
  const PointF held = canvasPoint(anchor);
  // Clamped before viewPoint is asked, so the anchor holds still even when the wanted zoom is out
  // of range.
  session_->zoom = ViewGeometry::clampZoom(wanted);
  const PointF shown = viewPoint(held);
  session_->pan.x += anchor.x - shown.x;
  session_->pan.y += anchor.y - shown.y;
  applyViewTransform();
  if (model_) model_->announceViewChange();
}

void CanvasWidget::zoomStep(bool in, std::optional<PointF> around) {
  setZoom(ViewGeometry::zoomStepTarget(zoom(), in), around);
}

// Runs on each resize and on a show by the application. Zoom and pan are kept unless a fit is
// still due.
void CanvasWidget::layOutView() {
  if (session_ && session_->needsFit &&
      viewBounds().size.width > ViewGeometry::kNarrowestFitWidth) {
    fit();
    session_->needsFit = false;
  }
  applyViewTransform();
}

// ---- Painting ----

double CanvasWidget::pixelScale() const { return zoom() * scale_; }

QRectF CanvasWidget::pictureRect() const {
  if (!session_) return {};
  const TileGrid& grid = session_->doc()->grid();
  // The document's top-left corner, in view points and then in logical pixels (y down).
  const PointF corner = viewPoint({0, 0});
  const double s = pixelScale();
  // The view's y runs up and Qt's runs down. In a widget 600 high at scale 1.5, a corner at view y
  // 380 is 570 logical pixels above the bottom, so the top is 30.
  return QRectF(corner.x * scale_, height() - corner.y * scale_, grid.width() * s,
                grid.height() * s);
}

QRect CanvasWidget::coverOf(const IRect& area) const {
  const QRectF picture = pictureRect();
  const double s = pixelScale();
  // One picture pixel around it: smoothing carries a pixel into its neighbours.
  const QRectF shown(picture.left() + (static_cast<double>(area.x) - 1) * s,
                     picture.top() + (static_cast<double>(area.y) - 1) * s,
                     (static_cast<double>(area.w) + 2) * s, (static_cast<double>(area.h) + 2) * s);
  // Rounded outwards, widened by one more pixel and cut to the widget. With the picture's left at
  // 5 and a pixel scale of 2, an area from x 10 and 20 wide spans 23 to 67, and 22 to 68 after
  // widening.
  return shown.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(rect());
}

void CanvasWidget::updatePicture(const IRect& area) {
  if (area.isEmpty()) return;
  const QRect shown = coverOf(area);
  // The cache must drop the area before the repaint, or the paint would show the old pixels again.
  viewCache_.invalidate(shown);
  if (!shown.isEmpty()) update(shown);
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (session_ && !planeHidden_) paintPicture(painter, event->rect());
  // Drawn outside the condition, so the ring does not depend on a picture being shown.
  paintCursorRing(painter);
}

void CanvasWidget::paintPicture(QPainter& painter, const QRect& area) {
  const QRectF picture = pictureRect();
  // Holds what decides where and how the plane is drawn: widget size, device scale, picture
  // rectangle and filter. Zooming and panning change the key by themselves; new tile images or
  // checker squares do not, and need an invalidate.
  const ViewCache::Key key{size(), painter.deviceTransform().m11(), picture, nearest_};
  viewCache_.paint(painter, area, key,
                   [&](QPainter& target, const QRect& part) { paintPlane(target, picture, part); });
  // Ghost and overlay are painted over the cached plane and not into it, so moving a layer or
  // marching the ants leaves the cache valid.
  paintGhost(painter, picture);
  paintOverlay(painter, picture, area);
}

void CanvasWidget::paintPlane(QPainter& painter, const QRectF& picture, const QRect& area) {
  const QRect visible = rect();
  shadow_.paint(painter, picture, scale_, QRectF(area));
  // The checkerboard only where a tile lets it show through.
  QRegion translucent;
  for (const IRect& run : tiles_.translucentRuns()) translucent += coverOf(run);
  // A picture that is opaque throughout skips the checkerboard.
  if (!translucent.isEmpty()) {
    painter.save();
    // Intersected, so the clip already on the painter still holds. The save and restore around it
    // keep this clip from cutting off the tiles drawn next.
    painter.setClipRegion(translucent, Qt::IntersectClip);
    checker_.paint(painter, picture, pixelScale(), translucent.boundingRect().intersected(visible));
    painter.restore();
  }
  tiles_.draw(painter, picture.topLeft(), pixelScale(), !nearest_, QRectF(area));
}

void CanvasWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutView();
}

void CanvasWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  onScreen_ = true;
  // A spontaneous show comes from the window system, such as a minimised window being restored,
  // and leaves the layout as it was.
  if (!event->spontaneous()) layOutView();
  updateAntsTimer();
}

}  // namespace lumatel
