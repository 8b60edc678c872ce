// What the canvas draws over the tiles: the overlay's shape layers, rebuilt from the model, the
// document and the drag; the ghost of a moved layer; the marching ants and their timer; the
// brush ring; and the pointer's moves without a button, which move the ring, the polygon's
// rubber band and the status bar's position text.
#include <QHideEvent>
#include <QPainter>
#include <QPen>
#include <QShowEvent>
#include <algorithm>
#include <cmath>
#include <span>

#include "app/canvas/CanvasWidget.h"
#include "app/canvas/OverlayGeometry.h"
#include "engine/core/IRect.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/VectorRender.h"
#include "engine/tools/TransformSession.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {
namespace {

namespace og = OverlayGeometry;

const QColor kHandleFill = QColor::fromRgbF(0.15f, 0.55f, 1.0f, 0.95f);
const QColor kDimFill = QColor::fromRgbF(0, 0, 0, 0.55f);
// About 30 frames a second.
constexpr int kAntsFrameMilliseconds = 33;

QPointF qt(PointF p) { return {p.x, p.y}; }

void addCircle(QPainterPath& path, PointF centre, double radius) {
  // A centre that is not finite adds nothing, so one bad point cannot spoil the rest of the path.
  if (og::isFinite(centre)) path.addEllipse(qt(centre), radius, radius);
}

void addLine(QPainterPath& path, PointF from, PointF to) {
  // One bad end drops the whole line.
  if (!og::isFinite(from) || !og::isFinite(to)) return;
  path.moveTo(qt(from));
  path.lineTo(qt(to));
}

// An open polyline through the points; one that is not finite breaks it.
void addPolyline(QPainterPath& path, std::span<const PointF> points) {
  // True while the last point was finite. Points A, B, NaN, C, D give the two pieces A-B and C-D,
  // with no line across the gap.
  bool drawing = false;
  for (const PointF p : points) {
    if (!og::isFinite(p)) {
      drawing = false;
    } else if (drawing) {
      path.lineTo(qt(p));
    } else {
      path.moveTo(qt(p));
      drawing = true;
    }
  }
}

// The rectangle spanned by two points.
QRectF spanned(PointF a, PointF b) {
  // The corners may come in any order: (10, 40) and (4, 50) give x 4, y 40, width 6, height 10, so
  // a drag up or to the left still makes a proper rectangle.
  return QRectF(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// A stroke in logical pixels of the width and dashes given in them. Qt counts dashes in pen
// widths.
QPen strokeOf(const QColor& color, double width, const std::vector<double>& dash) {
  QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  if (!dash.empty()) {
    QList<qreal> pattern;
    // A dash of 6 with a line width of 2 becomes 3 pen widths.
    for (double length : dash) pattern.push_back(length / width);
    pen.setDashPattern(pattern);
  }
  return pen;
}

// A soft black line under a stroke: two wider strokes, the outer one reaching the shadow's
// radius beyond the line on each side.
void strokeShadow(QPainter& painter, const QPainterPath& path, double width, double radius,
                  double opacity) {
  QColor black(0, 0, 0);
  // Each stroke has 45% of the opacity, and they build up where they overlap: at full opacity the
  // inner band comes to about 0.70 (1 - 0.55 * 0.55) and the outer one to 0.45, which makes the
  // edge fade.
  black.setAlphaF(static_cast<float>(opacity * 0.45));
  // The extra width is shared by both sides: 2 * radius reaches one radius beyond the line, radius
  // reaches half of that.
  for (double reach : {2 * radius, radius}) {
    painter.strokePath(path,
                       QPen(black, width + reach, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
}

QRect grown(const QRectF& area, double by, const QRect& within) {
  // An empty result means nothing to repaint. A level or upright line has a box with one side of
  // zero, which is not null, so it still passes and gets its area from the margin.
  if (area.isNull() || !std::isfinite(area.left()) || !std::isfinite(area.right()) ||
      !std::isfinite(area.top()) || !std::isfinite(area.bottom())) {
    return {};
  }
  // Cut to the widget while still in floating point: at a high zoom the box can be far larger than
  // the whole numbers of a QRect can hold.
  return QRectF(within).intersected(area.adjusted(-by, -by, by, by)).toAlignedRect();
}

}  // namespace

// ---- Building the overlay ----

void CanvasWidget::updateOverlay() {
  // Without a session or a model the layers stay as they were. Otherwise everything is worked out
  // again from the present state, so callers change the state first and then call this.
  if (!session_ || !model_) return;
  const LumatelModel& model = *model_;
  const LumatelDocument& document = *session_->doc();
  // Sizes meant for the screen are divided by z here and multiplied by the pixel scale when
  // painted; sizes that belong to the picture are left undivided.
  const double z = og::overlayZoom(session_->zoom);
  const double W = document.width(), H = document.height();
  const Tool tool = model.tool();

  // The marching ants: around the selection while no transform is open.
  const QRect antsBefore = antsArea();
  const SelectionPtr& selection = document.selection();
  if (selection && !model.transform()) {
    const QPainterPath& outline = toQPainterPath(selection->outline());
    antsWhite_ = ShapeLayer{outline, og::kAntsWidth / z, {}, false};
    antsBlack_ =
        ShapeLayer{outline, og::kAntsWidth / z, {og::kAntsDash / z, og::kAntsDash / z}, false};
    // Compared by identity, through a weak pointer: the outline is handed over again only for
    // another selection object or after a clear, not on each move of a drag.
    if (antsSelection_.lock() != selection || ants_.isEmpty()) {
      ants_.setOutline(outline);
      antsSelection_ = selection;
      // antsArea() reads both antsWhite_ and ants_, so it is asked again only after both are set;
      // the old place is included to wipe the former ants.
      update(antsBefore | antsArea());
    }
  } else {
    antsWhite_.hidden = antsBlack_.hidden = true;
    if (!ants_.isEmpty()) {
      ants_.clear();
      // The layers are hidden by now and antsArea() would be empty, so the area taken at the start
      // is used.
      update(antsBefore);
    }
    antsSelection_.reset();
  }
  // Comes after the ants' layers are settled, since the timer depends on whether they are hidden
  // or empty.
  updateAntsTimer();

  // All three paths are in document points and start empty, so whatever is not added below
  // vanishes from the overlay.
  QPainterPath preview, handles, dim;
  if (std::holds_alternative<drag::Marquee>(drag_)) {
    const QRectF rect = spanned(dragStart_, dragNow_);
    if (tool == Tool::ellipse) {
      preview.addEllipse(rect);
    } else {
      preview.addRect(rect);
    }
  } else if (std::holds_alternative<drag::Lasso>(drag_)) {
    addPolyline(preview, lassoPoints_);
  } else if (std::holds_alternative<drag::Gradient>(drag_)) {
    addLine(preview, dragStart_, dragNow_);
    addCircle(preview, dragStart_, og::kGradientStartRadius / z);
  } else if (std::holds_alternative<drag::Shape>(drag_)) {
    ShapeSpec spec = model.shapeSpec();
    // A line keeps its signed extent, as its direction matters: from (30, 10) to (10, 25) it has w
    // -20 and h 15. Other shapes get the upright rectangle, here x 10, y 10, w 20, h 15.
    if (spec.kind == ShapeKind::line) {
      spec.x = dragStart_.x;
      spec.y = dragStart_.y;
      spec.w = dragNow_.x - dragStart_.x;
      spec.h = dragNow_.y - dragStart_.y;
    } else {
      const QRectF rect = spanned(dragStart_, dragNow_);
      spec.x = rect.x();
      spec.y = rect.y();
      spec.w = rect.width();
      spec.h = rect.height();
    }
    preview.addPath(toQPainterPath(VectorRender::path(spec)));
  } else if (std::holds_alternative<drag::Quick>(drag_)) {
    // The radius is in document points and not divided by z, so the circles grow with the picture
    // and show the area covered.
    for (const PointF q : quickPoints_) addCircle(preview, q, model.quickSize() / 2);
  }

  // The polygon's corners and its rubber band to the pointer.
  if (tool == Tool::polygonLasso && !polyPoints_.empty()) {
    // The pointer's place goes into a copy; polyPoints_ holds only the corners set so far.
    std::vector<PointF> band = polyPoints_;
    band.push_back(dragNow_);
    addPolyline(preview, band);
  }

  if (const std::optional<RectF>& crop = model.cropRect()) {
    const RectF r = crop->standardized();
    const QRectF rect(r.minX(), r.minY(), r.width(), r.height());
    // The outer rectangle reaches the same distance past all four sides of the picture. The crop
    // rectangle added next becomes a hole in it through the odd-even fill in paintOverlay.
    dim.addRect(QRectF(-og::kCropDimReach, -og::kCropDimReach, W + 2 * og::kCropDimReach,
                       H + 2 * og::kCropDimReach));
    dim.addRect(rect);
    preview.addRect(rect);
    const double w = r.width(), h = r.height();
    // Guides at the thirds: a crop 300 wide gets upright lines at 100 and 200 from its left edge.
    addLine(preview, {r.minX() + w / 3, r.minY()}, {r.minX() + w / 3, r.maxY()});
    addLine(preview, {r.minX(), r.minY() + h / 3}, {r.maxX(), r.minY() + h / 3});
    addLine(preview, {r.minX() + 2 * w / 3, r.minY()}, {r.minX() + 2 * w / 3, r.maxY()});
    addLine(preview, {r.minX(), r.minY() + 2 * h / 3}, {r.maxX(), r.minY() + 2 * h / 3});
    for (const PointF corner : og::cropHandlePoints(r)) {
      addCircle(handles, corner, og::kHandleRadius / z);
    }
  }

  if (const std::shared_ptr<TransformSession>& transform = model.transform()) {
    const TransformSession::Corners c = transform->shownCorners();
    // The frame is drawn whole or not at all, while the handles below are dropped one by one when
    // not finite.
    if (std::all_of(c.begin(), c.end(), og::isFinite)) {
      preview.moveTo(qt(c[0]));
      for (int i = 1; i < 4; ++i) preview.lineTo(qt(c[static_cast<std::size_t>(i)]));
      preview.closeSubpath();
    }
    for (const PointF point : og::transformHandlePoints(*transform)) {
      addCircle(handles, point, og::kHandleRadius / z);
    }
    if (transform->mode() == TransformMode::warp) {
      // The net is 16 points row by row: a row is four neighbours, and a column steps by 4, so
      // column 1 is points 1, 5, 9 and 13.
      const TransformSession::WarpNet& net = transform->warp();
      for (std::size_t row = 0; row < 4; ++row) {
        addPolyline(preview, std::span<const PointF>(net.data() + row * 4, 4));
      }
      for (std::size_t column = 0; column < 4; ++column) {
        const PointF down[] = {net[column], net[column + 4], net[column + 8], net[column + 12]};
        addPolyline(preview, down);
      }
    }
  }

  if (const std::optional<PointF>& source = model.cloneSource();
      source && (tool == Tool::clone || tool == Tool::heal)) {
    const double cross = og::kCloneCrossHalf / z;
    addCircle(preview, *source, og::kCloneSourceRadius / z);
    addLine(preview, {source->x - cross, source->y}, {source->x + cross, source->y});
    addLine(preview, {source->x, source->y - cross}, {source->x, source->y + cross});
  }

  // A frame just inside the picture's edge shows that the active layer's mask is being edited; a
  // layer without a mask gets none.
  if (model.editMask() && document.activeID()) {
    const std::optional<IndexPath> active = document.path(*document.activeID());
    if (active && document.layer(*active).hasMask()) {
      const double inset = og::kMaskFrameInset / z;
      preview.addRect(QRectF(inset, inset, W - 2 * inset, H - 2 * inset));
    }
  }

  // Only what changed is repainted.
  const auto replace = [&](ShapeLayer& layer, ShapeLayer next, double shadow) {
    // An equal layer costs no repaint, which matters because this method runs on each move of a
    // polygon's rubber band.
    if (layer == next) return;
    // Must be measured before the layer is replaced, or the old drawing would stay on the screen
    // outside the new area.
    const QRect before = overlayArea(layer, shadow);
    layer = std::move(next);
    update(before | overlayArea(layer, shadow));
  };
  replace(preview_, ShapeLayer{preview, og::kPreviewWidth / z, {}, false},
          og::kPreviewShadow.radius);
  replace(handles_, ShapeLayer{handles, og::kPreviewWidth / z, {}, false},
          og::kHandlesShadow.radius);
  // The dim layer is only filled, so it keeps its line width and has no shadow.
  replace(dim_, ShapeLayer{dim, dim_.lineWidth, {}, false}, 0);
}

// ---- The cursor ring and the pointer's moves ----

void CanvasWidget::updateCursorRing(std::optional<PointF> point) {
  // The ring, unlike the overlay's layers, is kept in view points with y up, as the pointer's
  // events give them. No point, or a tool without a brush size, leaves an empty path and so no
  // ring.
  const QRect before = ringArea();
  if (!point || !og::isFinite(*point) || !model_ || !usesBrushSize(model_->tool())) {
    cursorRing_.path = QPainterPath();
  } else {
    cursorRing_.path = QPainterPath();
    addCircle(cursorRing_.path, *point, og::ringRadius(og::brushSize(*model_), zoom()));
    cursorRing_.lineWidth = og::kRingWidth;
  }
  update(before | ringArea());
}

void CanvasWidget::toolChanged() {
  // Cleared before the overlay is rebuilt, so that an unfinished polygon goes with the tool. The
  // ring returns with the next move.
  polyPoints_.clear();
  updateOverlay();
  updateCursorRing(std::nullopt);
}

void CanvasWidget::mouseMoved(const PointerEvent& event) {
  const PointF p = event.location;
  updateCursorRing(p);
  // The ring uses the view point p; the rubber band and the position text use the document point
  // c.
  const PointF c = canvasPoint(p);
  if (model_ && model_->tool() == Tool::polygonLasso && !polyPoints_.empty()) {
    dragNow_ = c;
    updateOverlay();
  }
  if (!model_ || !session_) return;
  const LumatelDocument& document = *session_->doc();
  if (const auto text = og::cursorInfoText(c, document.width(), document.height())) {
    // Set only when the text differs, as many small moves give the same one.
    if (*text != model_->cursorInfo()) model_->setCursorInfo(*text);
  }
}

// Only the ring goes; the corners of an open polygon and the position text stay.
void CanvasWidget::mouseExited() { updateCursorRing(std::nullopt); }

// ---- Where things draw ----

QRect CanvasWidget::overlayArea(const ShapeLayer& layer, double shadowRadius) const {
  // An empty area adds nothing when united with another, so showing or hiding a layer repaints
  // just its one place.
  if (!session_ || layer.hidden || layer.path.isEmpty()) return {};
  const QRectF picture = pictureRect();
  const double s = pixelScale();
  // The box of the control points encloses the curves and is quicker to get than their exact
  // bounds.
  const QRectF box = layer.path.controlPointRect();
  const QRectF shown(picture.left() + box.left() * s, picture.top() + box.top() * s,
                     box.width() * s, box.height() * s);
  return grown(shown, layer.lineWidth * s / 2 + (shadowRadius + 1) * scale_ + 2, rect());
}

QRect CanvasWidget::antsArea() const {
  if (!session_ || antsWhite_.hidden || ants_.isEmpty()) return {};
  const QRectF picture = pictureRect();
  const double s = pixelScale();
  const QRectF box = ants_.bounds();
  const QRectF shown(picture.left() + box.left() * s, picture.top() + box.top() * s,
                     box.width() * s, box.height() * s);
  // Half the ants' width would reach the edge of the line; the whole width and the extra pixels
  // allow for rounding to device pixels.
  return grown(shown, (og::kAntsWidth + 1) * scale_ + 2, rect());
}

QRect CanvasWidget::ringArea() const {
  if (cursorRing_.hidden || cursorRing_.path.isEmpty()) return {};
  // Turns y over: in a widget 600 high at scale 2, a view point at y 100 lies at 400 from the top.
  // paintCursorRing uses the same transform, and the two must agree.
  const QTransform toLogical(scale_, 0, 0, -scale_, 0, height());
  const QRectF shown = toLogical.mapRect(cursorRing_.path.controlPointRect());
  return grown(shown, (cursorRing_.lineWidth / 2 + og::kRingShadow.radius + 1) * scale_ + 2,
               rect());
}

// ---- The marching ants ----

void CanvasWidget::updateAntsTimer() {
  const bool march = session_ && onScreen_ && isVisible() && !antsWhite_.hidden && !ants_.isEmpty();
  // Started only when idle, because starting a running QTimer begins its interval again: overlay
  // updates closer together than a frame would keep it from ever firing.
  if (march && !antsTimer_.isActive()) {
    antsTimer_.start(kAntsFrameMilliseconds);
  } else if (!march && antsTimer_.isActive()) {
    antsTimer_.stop();
  }
}

void CanvasWidget::marchAnts() {
  if (window()->isMinimized()) return;
  // Holds no step of its own: paintAnts takes the phase from the clock, so late or skipped frames
  // do not slow the march.
  update(antsArea());
}

void CanvasWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A hidden widget may never get the release of a drag under way.
  releaseLostDrag();
  // Set before the timer is looked at, so that the timer stops.
  onScreen_ = false;
  updateAntsTimer();
}

// ---- Painting ----

void CanvasWidget::paintGhost(QPainter& painter, const QRectF& picture) {
  if (ghost_.hidden || ghost_.image.isNull() || ghost_.frame.isEmpty()) return;
  const double s = pixelScale();
  painter.save();
  // A layer moved past the picture's edge is cut off there.
  painter.setClipRect(picture);
  // Filtered as the tiles are: smoothly, or pixel for pixel from a zoom of 2.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, !nearest_);
  // The offset is added in document pixels and then scaled: with x 10, dx 5, a scale of 2 and the
  // picture's left at 100, the ghost starts at 130.
  painter.drawImage(
      QRectF(picture.left() + static_cast<double>(ghost_.frame.x + ghost_.dx) * s,
             picture.top() + static_cast<double>(ghost_.frame.y + ghost_.dy) * s,
             static_cast<double>(ghost_.frame.w) * s, static_cast<double>(ghost_.frame.h) * s),
      ghost_.image);
  painter.restore();
}

void CanvasWidget::paintOverlay(QPainter& painter, const QRectF& picture, const QRect& area) {
  const double s = pixelScale();
  // Paths go from document points to logical pixels; lines are stroked there, at their width
  // in view points times the interface scale, so they keep their width at any zoom.
  const QTransform toLogical(s, 0, 0, s, picture.left(), picture.top());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Painted from the bottom up: dimming, ants, preview, handles. The handles thus stay visible
  // over the frame they belong to.
  if (!dim_.hidden && !dim_.path.isEmpty()) {
    QPainterPath dimmed = toLogical.map(dim_.path);
    // Points inside both rectangles count as outside, which leaves the crop clear.
    dimmed.setFillRule(Qt::OddEvenFill);
    painter.fillPath(dimmed, kDimFill);
  }
  if (!antsWhite_.hidden) paintAnts(painter, picture, area);
  if (!preview_.hidden && !preview_.path.isEmpty()) {
    const QPainterPath path = toLogical.map(preview_.path);
    const double width = preview_.lineWidth * s;
    strokeShadow(painter, path, width, og::kPreviewShadow.radius * scale_,
                 og::kPreviewShadow.opacity);
    painter.strokePath(path, strokeOf(Qt::white, width, {}));
  }
  if (!handles_.hidden && !handles_.path.isEmpty()) {
    QPainterPath marks = toLogical.map(handles_.path);
    // Overlapping handles stay filled; the odd-even rule would punch holes where two circles meet.
    marks.setFillRule(Qt::WindingFill);
    const double width = handles_.lineWidth * s;
    strokeShadow(painter, marks, width, og::kHandlesShadow.radius * scale_,
                 og::kHandlesShadow.opacity);
    painter.fillPath(marks, kHandleFill);
    painter.strokePath(marks, strokeOf(Qt::white, width, {}));
  }
  painter.restore();
}

void CanvasWidget::paintAnts(QPainter& painter, const QRectF& picture, const QRect& area) {
  if (ants_.isEmpty()) return;
  painter.save();
  // Device pixels: the screen's ratio, or the scale of a render into an image.
  painter.resetTransform();
  // With the painter's own transform reset, what is left is the device's ratio.
  const double ratio = painter.deviceTransform().m11();
  // Written this way round so that NaN is turned away as well; the division below needs a ratio
  // above zero.
  if (!(ratio > 0)) {
    painter.restore();
    return;
  }
  // Cancels the ratio, so one painter unit is one device pixel from here on.
  painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
  // The picture's corner is rounded to a whole device pixel: a left of 10.3 at a ratio of 1.5 is
  // 15.45 and becomes 15.
  const MarchingAnts::Placement placement{
      QPoint(static_cast<int>(std::lround(picture.left() * ratio)),
             static_cast<int>(std::lround(picture.top() * ratio))),
      pixelScale() * ratio, scale_ * ratio};
  // Rounded outwards so no edge pixel is missed: x 3 and width 5 at 1.5 span 4.5 to 12 and become
  // 4 to 12.
  const QRect device =
      QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio)
          .toAlignedRect();
  ants_.paint(painter, placement, og::antsPhase(antsClock_()), device);
  painter.restore();
}

void CanvasWidget::paintCursorRing(QPainter& painter) {
  if (cursorRing_.hidden || cursorRing_.path.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // View points, y up, to logical pixels.
  const QTransform toLogical(scale_, 0, 0, -scale_, 0, height());
  const QPainterPath ring = toLogical.map(cursorRing_.path);
  // The ring is already in view points, so its width takes the interface scale alone and not the
  // zoom; the zoom went into its radius in updateCursorRing.
  const double width = cursorRing_.lineWidth * scale_;
  strokeShadow(painter, ring, width, og::kRingShadow.radius * scale_, og::kRingShadow.opacity);
  painter.strokePath(ring, strokeOf(Qt::white, width, {}));
  painter.restore();
}

}  // namespace lumatel
