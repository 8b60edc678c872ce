// Drags and releases on the canvas: each drag event carries on what the press started, and the
// release ends it and commits its work through the model as one named step. A drag belongs to
// the picture it started on: shown another picture, or finding the pixels it wrote replaced,
// it ends without writing or committing anything and leaves its picture as last committed.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/canvas/CanvasWidget.h"
#include "app/canvas/DragRules.h"
#include "app/canvas/PressRules.h"
#include "engine/document/LumatelBrushStroke.h"
#include "engine/document/LumatelDocument.h"
#include "engine/tools/RetouchStroke.h"
#include "engine/tools/SmartSelection.h"
#include "engine/tools/TransformSession.h"
#include "platform/dispatch/DispatchQueues.h"

namespace lumatel {
namespace {

constexpr const char* kHealing = "Healing\u2026";
constexpr const char* kQuickSelecting = "Quick Select\u2026";

// The whole pixels a rectangle of document points reaches.
IRect pixelsOf(double x0, double y0, double x1, double y1) {
  // Low edges round down and high edges round up, so a pixel that is only partly covered counts:
  // 2.3 to 5.1 gives x 2 and width 6 - 2 = 4.
  const auto low = [](double v) { return PressRules::truncated<std::int64_t>(std::floor(v)); };
  const auto high = [](double v) { return PressRules::truncated<std::int64_t>(std::ceil(v)); };
  return IRect{low(x0), low(y0), high(x1) - low(x0), high(y1) - low(y0)};
}

// The result is a reference into `layer`, so the caller must keep that layer alive while using it.
const std::optional<TileSet>& rasterOf(const LumatelLayer& layer, bool mask) {
  return mask ? layer.mask : layer.pixels;
}

}  // namespace

// ---- Drag events ----

void CanvasWidget::mouseDragged(const PointerEvent& event) {
  if (!model_ || !session_) return;
  // Checked before the event changes anything: dragRetouch would otherwise write its tiles over
  // whatever replaced them.
  if (isBusy() && dragIsStale()) {
    abandonDrag();
    return;
  }
  const PointF p = event.location;
  const PointF c = canvasPoint(p);
  dragNow_ = c;
  // Kept for releaseLostDrag, which ends a drag at the last place it reached.
  if (isBusy()) lastPointer_ = event;
  updateCursorRing(p);
  // The state is visited by reference, because dragRetouch updates the `stored` tiles inside drag_
  // itself.
  std::visit(
      [&](auto& state) {
        using State = std::decay_t<decltype(state)>;
        if constexpr (std::is_same_v<State, drag::Paint>) {
          state.stroke->add(PressRules::strokePoint(event, c));
          scheduleFlush();
        } else if constexpr (std::is_same_v<State, drag::Retouch>) {
          dragRetouch(state, c);
        } else if constexpr (std::is_same_v<State, drag::Move>) {
          dragMove(c);
        } else if constexpr (std::is_same_v<State, drag::Handle>) {
          // The code alone tells the two kinds of handle apart: -1, the handle points and 100 go
          // to the transform, 200 and up to the crop rectangle.
          if (state.code < PressRules::kCropFirstCorner) {
            dragTransform(state.code, c, event.modifiers.shift);
          } else {
            dragCrop(state.code, c);
          }
        } else if constexpr (std::is_same_v<State, drag::Crop>) {
          // Here -1 asks dragCrop for a new rectangle; the -1 of a Handle, the quad's body, goes
          // to dragTransform above.
          dragCrop(-1, c);
        } else if constexpr (std::is_same_v<State, drag::Pan>) {
          // Measured in view points from the drag's start values, not added event by event: with a
          // starting pan of 20, a start at x 100 and the pointer now at 130, the pan is 20 + 130 -
          // 100 = 50.
          session_->pan =
              PointF{panStart_.x + p.x - dragStartView_.x, panStart_.y + p.y - dragStartView_.y};
          applyViewTransform();
        } else if constexpr (std::is_same_v<State, drag::Lasso>) {
          lassoPoints_.push_back(c);
          updateOverlay();
        } else if constexpr (std::is_same_v<State, drag::Quick>) {
          quickPoints_.push_back(c);
          updateOverlay();
        } else {
          // The other drags gather nothing on the way. Their releases work from dragStart_ and the
          // release point, so a redraw of the overlay is enough.
          updateOverlay();
        }
      },
      drag_);
}

void CanvasWidget::dragRetouch(drag::Retouch& retouch, PointF c) {
  RetouchStroke& stroke = *retouch.stroke;
  // Read before add(c), after which the last point would be c itself. A stroke without points
  // starts and ends its segment at c.
  const PointF from = stroke.points().empty() ? c : stroke.points().back();
  stroke.add(c);
  LumatelDocument& document = *session_->doc();
  // The last argument is false for each step of the drag; releaseRetouch writes the finished
  // result with true.
  document.setRaster(retouch.layer, retouch.mask, stroke.result(), false);
  // Must follow each write: dragIsStale compares these tiles with the layer's at the next event
  // and would otherwise take the stroke's own work for a replacement and abandon the drag.
  retouch.stored = stroke.result().tiles();
  // Only the tiles the new dabs reach: the segment from the last point, grown by the brush's
  // radius and the filters' reach beyond it.
  const double reach = stroke.settings().size * 0.5 + DragRules::kRetouchMargin;
  // A brush of size 40 grows the segment's box by 20 plus kRetouchMargin on each side. The min and
  // max let the segment run in any direction.
  document.markDirty(pixelsOf(std::min(from.x, c.x) - reach, std::min(from.y, c.y) - reach,
                              std::max(from.x, c.x) + reach, std::max(from.y, c.y) + reach));
  scheduleFlush();
}

void CanvasWidget::dragMove(PointF c) {
  // The offset is taken from the start of the drag and then rounded, so fractions are not lost
  // between events: ten steps of 0.4 end at 4, not at 0.
  const int dx = DragRules::rounded(c.x - dragStart_.x);
  const int dy = DragRules::rounded(c.y - dragStart_.y);
  // Movement within the same whole-pixel offset needs no redraw.
  if (dx == ghost_.dx && dy == ghost_.dy) return;
  // Taken before ghost_ changes, since the place the ghost leaves has to be redrawn as well as the
  // one it reaches.
  const IRect before{ghost_.frame.x + ghost_.dx, ghost_.frame.y + ghost_.dy, ghost_.frame.w,
                     ghost_.frame.h};
  ghost_.dx = dx;
  ghost_.dy = dy;
  const IRect after{ghost_.frame.x + dx, ghost_.frame.y + dy, ghost_.frame.w, ghost_.frame.h};
  updatePicture(before);
  updatePicture(after);
}

void CanvasWidget::dragCrop(std::int64_t code, PointF c) {
  const LumatelDocument& document = *session_->doc();
  const auto w = static_cast<double>(document.width());
  const auto h = static_cast<double>(document.height());
  if (code < 0) {
    // The rectangle is built afresh from the start point and the pointer at each event, so
    // dragging back past the start works too.
    model_->setCropRect(DragRules::onCanvas(DragRules::between(dragStart_, c), w, h));
  } else {
    // An existing rectangle is moved or resized from its state at the start plus the whole
    // distance dragged. Without that state there is nothing to work from.
    if (!cropStart_) return;
    model_->setCropRect(DragRules::cropDragged(
        *cropStart_, code, PointF{c.x - dragStart_.x, c.y - dragStart_.y}, w, h));
  }
  updateOverlay();
}

void CanvasWidget::dragTransform(std::int64_t code, PointF point, bool shift) {
  if (!model_ || !session_ || !transformStart_) return;
  const std::shared_ptr<TransformSession> transform = model_->transform();
  if (!transform) return;
  // The new geometry comes from the starting one and the whole drag, not from the last event's
  // result, so errors do not build up and returning to the start point does not depend on the path
  // taken.
  const DragRules::TransformGeometry start{transformStart_->affine, transformStart_->corners,
                                           transformStart_->warp};
  const DragRules::TransformGeometry now = DragRules::transformDragged(
      transform->mode(), code, start, transform->source().cgRect(), dragStart_, point, shift);
  transform->setAffine(now.affine);
  // The copy fills a set of the session's own size, so it runs only when the counts agree;
  // otherwise the session keeps the corners it has. The warp net below follows the same rule.
  if (now.corners.size() == transform->corners().size()) {
    TransformSession::Corners corners;
    std::copy(now.corners.begin(), now.corners.end(), corners.begin());
    transform->setCorners(corners);
  }
  if (now.warp.size() == transform->warp().size()) {
    TransformSession::WarpNet warp;
    std::copy(now.warp.begin(), now.warp.end(), warp.begin());
    transform->setWarp(warp);
  }
  scheduleTransformPreview();
  updateOverlay();
}

// Rendering a transformed layer costs far more than an event: however many events arrive in a
// turn of the event loop, the preview is drawn once, for the geometry they left.
void CanvasWidget::scheduleTransformPreview() {
  // The flag both merges requests and cancels them: releaseTransform and abandonDrag clear it, and
  // a block already queued then returns without drawing.
  if (previewScheduled_) return;
  previewScheduled_ = true;
  // The widget may be destroyed before the block runs, so the block holds a QPointer and tests it
  // first.
  mainQueueAsync([canvas = QPointer<CanvasWidget>(this)] {
    if (!canvas || !canvas->previewScheduled_) return;
    canvas->previewScheduled_ = false;
    if (!canvas->model_ || !canvas->session_) return;
    // Looked up again when the block runs, because the transform may have ended since the request.
    const std::shared_ptr<TransformSession> transform = canvas->model_->transform();
    if (!transform) return;
    canvas->session_->doc()->previewTransform(*transform);
    canvas->flush();
  });
}

// ---- Releases ----

void CanvasWidget::mouseUp(const PointerEvent& event) {
  // Comes before the test for a missing session: a drag whose session is no longer the shown one,
  // or with none shown at all, still has its own picture reverted by abandonDrag.
  if (isBusy() && dragIsStale()) {
    abandonDrag();
    return;
  }
  if (!model_ || !session_) {
    drag_ = drag::None{};
    dragSession_.reset();
    lastPointer_.reset();
    return;
  }
  const PointF c = canvasPoint(event.location);
  dragNow_ = c;
  // Resting before anything commits, so that isBusy() is false while the commit runs.
  const Drag taken = std::exchange(drag_, drag::None{});
  dragSession_.reset();
  lastPointer_.reset();
  // Pan and Crop have no branch because their work is already done: the pan is in the session and
  // the crop rectangle in the model.
  std::visit(
      [&](const auto& state) {
        using State = std::decay_t<decltype(state)>;
        if constexpr (std::is_same_v<State, drag::Paint>) {
          releasePaint(state);
        } else if constexpr (std::is_same_v<State, drag::Retouch>) {
          releaseRetouch(state);
        } else if constexpr (std::is_same_v<State, drag::Move>) {
          releaseMove(state, c);
        } else if constexpr (std::is_same_v<State, drag::Handle>) {
          // A crop rectangle stays as the drag left it, for Return, a double click or the
          // options bar to apply.
          if (state.code < PressRules::kCropFirstCorner) releaseTransform();
        } else if constexpr (std::is_same_v<State, drag::Marquee>) {
          releaseMarquee(event, c);
        } else if constexpr (std::is_same_v<State, drag::Lasso>) {
          releaseLasso(event, c);
        } else if constexpr (std::is_same_v<State, drag::Gradient>) {
          releaseGradient(c);
        } else if constexpr (std::is_same_v<State, drag::Shape>) {
          releaseShape(event, c);
        } else if constexpr (std::is_same_v<State, drag::Quick>) {
          releaseQuick(event);
        }
      },
      taken);
  // Reached also when a release method returned early, so the start states are dropped and the
  // overlay redrawn even if nothing was committed.
  cropStart_.reset();
  transformStart_.reset();
  updateOverlay();
  flush();
}

void CanvasWidget::releasePaint(const drag::Paint& paint) {
  // The stroke is ended before its status is read and before the step is made, so that the step
  // holds the whole stroke.
  paint.stroke->end();
  // Something replaced the layer's pixels under the stroke (an undo): nothing of it is left
  // to commit, and nothing of it is in the document, whose tiles the refused dabs reached are
  // already marked for a redraw.
  if (paint.stroke->status() == LumatelBrushStroke::Status::refused) return;
  // The stroke has already painted into the document, so the step's function has nothing left to
  // change and just returns true.
  model_->act(DragRules::paintStepName(model_->tool(), paint.mask),
              [](LumatelDocument&) { return true; });
}

void CanvasWidget::releaseRetouch(const drag::Retouch& retouch) {
  RetouchStroke& stroke = *retouch.stroke;
  const RetouchKind kind = stroke.settings().kind;
  // For the two healing kinds the work of end() is bracketed by a busy message; the other kinds
  // show none.
  if (kind == RetouchKind::heal || kind == RetouchKind::spotHeal) model_->setBusy(kHealing);
  stroke.end();
  if (kind == RetouchKind::heal || kind == RetouchKind::spotHeal) model_->setBusy(std::nullopt);
  LumatelDocument& document = *session_->doc();
  // Written once more after end(), whose result can differ from the tiles of the last drag event.
  document.setRaster(retouch.layer, retouch.mask, stroke.result(), true);
  const IRect& dirty = stroke.dirty();
  const int m = DragRules::kRetouchMargin;
  // Covers the whole stroke, not just its last segment. The margin is added on both sides, hence
  // twice in the size: with a margin of 4, x 10 and width 20 become x 6 and width 28.
  document.markDirty(IRect{dirty.x - m, dirty.y - m, dirty.w + 2 * m, dirty.h + 2 * m});
  model_->act(std::string(toolName(model_->tool())), [](LumatelDocument&) { return true; });
}

void CanvasWidget::releaseMove(const drag::Move& move, PointF c) {
  const int dx = DragRules::rounded(c.x - dragStart_.x);
  const int dy = DragRules::rounded(c.y - dragStart_.y);
  // The layer was hidden without a step; this brings it back.
  session_->doc()->revertToLastCommit();
  // Uses the offset the ghost was last drawn at, which may differ from the release's dx and dy,
  // and must be read before ghost_ is cleared.
  const IRect shown{ghost_.frame.x + ghost_.dx, ghost_.frame.y + ghost_.dy, ghost_.frame.w,
                    ghost_.frame.h};
  ghost_ = Ghost{};
  updatePicture(shown);
  // A move of less than a whole pixel makes no history step; the layer is already back through the
  // revert above.
  if (dx == 0 && dy == 0) {
    model_->refresh(true);
    return;
  }
  model_->act("Move", [&](LumatelDocument& document) {
    document.offsetLayer(move.layer, dx, dy);
    return true;
  });
}

void CanvasWidget::releaseTransform() {
  // Cancels a queued preview, since the final geometry is drawn right here. Nothing is committed:
  // the transform stays open for further handles.
  previewScheduled_ = false;
  const std::shared_ptr<TransformSession> transform = model_->transform();
  if (!transform) return;
  session_->doc()->previewTransform(*transform);
  model_->refresh(false);
}

void CanvasWidget::releaseMarquee(const PointerEvent& event, PointF c) {
  const RectF r = DragRules::between(dragStart_, c);
  const double z = zoom();
  // Both sides are measured as they appear on screen, so 3 document points at zoom 2 count as 6.
  // One side below the minimum is enough to make it a click; releaseShape asks for both.
  if (r.size.width * z < DragRules::kMarqueeMinimum ||
      r.size.height * z < DragRules::kMarqueeMinimum) {
    // A click with a selection tool drops the selection.
    if (modelCalls_.deselect) modelCalls_.deselect(*model_);
    return;
  }
  const Tool tool = model_->tool();
  const Path path = tool == Tool::ellipse ? Path::ellipse(r) : Path::rect(r);
  makeSelection(path, selectionOp(event), std::string(toolName(tool)));
}

void CanvasWidget::releaseLasso(const PointerEvent& event, PointF c) {
  lassoPoints_.push_back(c);
  // Fewer than three points enclose no area. The current selection then stays, unlike after a
  // marquee that is too small.
  if (lassoPoints_.size() >= 3) {
    Path path;
    path.addLines(lassoPoints_);
    makeSelection(path, selectionOp(event), "Lasso");
  }
  lassoPoints_.clear();
}

void CanvasWidget::releaseGradient(PointF c) {
  // The line's length on screen decides: 3 across and 4 down at zoom 2 is 5 * 2 = 10.
  if (std::hypot(c.x - dragStart_.x, c.y - dragStart_.y) * zoom() < DragRules::kGradientMinimum) {
    return;
  }
  LumatelModel& model = *model_;
  std::optional<PixelTarget> target = model.pixelTarget(true);
  if (!target) {
    // Adding the layer is a history step of its own, so the layer and the gradient on it are two
    // steps.
    model.act("New Layer", [](LumatelDocument& document) {
      document.addPixelLayer(document.uniqueName("Gradient"));
      return true;
    });
    target = model.pixelTarget(false);
    if (!target) return;
  }
  // Gradients go into layer pixels only.
  if (target->isMask) return;
  const PointF from = dragStart_;
  model.act("Gradient", [&](LumatelDocument& document) {
    document.gradient(target->layer, from, c, model.gradientKind(), model.primary(),
                      model.secondary(), 1);
    return true;
  });
}

void CanvasWidget::releaseShape(const PointerEvent& event, PointF c) {
  LumatelModel& model = *model_;
  ShapeSpec spec = DragRules::shapeDragged(model.shapeSpec(), dragStart_, c, event.modifiers.shift);
  const double z = zoom();
  // Dropped only when both sides are small, so a flat horizontal or vertical shape is kept. The
  // sign is ignored because a side may be negative.
  if (std::fabs(spec.w) * z < DragRules::kShapeMinimum &&
      std::fabs(spec.h) * z < DragRules::kShapeMinimum) {
    return;
  }
  const OmbrelColor& fill = model.primary();
  spec.fillColor = RGBA{fill.r, fill.g, fill.b, fill.a};
  if (spec.strokeEnabled) {
    const OmbrelColor& stroke = model.secondary();
    spec.strokeColor = RGBA{stroke.r, stroke.g, stroke.b, stroke.a};
  }
  model.act("New Shape", [&](LumatelDocument& document) {
    document.addShape(spec);
    return true;
  });
}

void CanvasWidget::releaseQuick(const PointerEvent& event) {
  // Moves the points out, leaving quickPoints_ empty for the next stroke while the background
  // block works on these.
  auto points = std::make_shared<std::vector<PointF>>(std::exchange(quickPoints_, {}));
  LumatelModel& model = *model_;
  const LumatelDocument& document = *session_->doc();
  // Fetched before the work is queued, so that the background block reads its own buffer and not
  // the document.
  auto source = std::make_shared<std::optional<RGBABuffer>>(
      modelCalls_.selectionSource ? modelCalls_.selectionSource(model) : std::nullopt);
  // Option subtracts whether or not there is a selection; without it the stroke adds to an
  // existing selection or else makes a new one.
  SelectionOp op = SelectionOp::replace;
  if (event.modifiers.option) {
    op = SelectionOp::subtract;
  } else if (document.selection()) {
    op = SelectionOp::add;
  }
  model.setBusy(kQuickSelecting);
  const double radius = model.quickSize() * 0.5;
  // The result belongs to this picture at this size; it is dropped when it comes back to
  // another.
  const std::weak_ptr<DocSession> bound = session_;
  const std::int64_t width = document.width();
  const std::int64_t height = document.height();
  globalQueueAsync([source, points, radius, op, bound, width, height,
                    model = QPointer<LumatelModel>(model_),
                    setSelection = modelCalls_.setSelection] {
    auto mask = std::make_shared<std::optional<SelectionMask>>();
    // Without a source the mask stays empty, but the block below is still queued, because that is
    // where the busy message is taken down.
    if (*source) {
      try {
        *mask = SelectionTools::quickSelect(**source, *points, radius);
      } catch (const std::exception&) {
        // A failure counts as no mask, so the main queue still gets its block and the message does
        // not stay up.
        mask->reset();
      }
    }
    mainQueueAsync([mask, op, bound, width, height, model, setSelection] {
      if (!model) return;
      // Comes before the checks that may drop the result, so the message goes in those cases too.
      model->setBusy(std::nullopt);
      const DocSessionPtr session = bound.lock();
      if (!*mask || !session || model->current() != session || !setSelection) return;
      const LumatelDocument& shown = *session->doc();
      if (shown.width() != width || shown.height() != height) return;
      setSelection(*model, **mask, "Quick Select", op);
    });
  });
}

// ---- A drag that cannot go on ----

bool CanvasWidget::dragIsStale() const {
  if (dragSession_ && dragSession_ != session_) return true;
  const auto* retouch = std::get_if<drag::Retouch>(&drag_);
  if (!retouch || !session_) return false;
  // Held in a local variable because rasterOf returns a reference into it.
  const std::optional<LumatelLayer> layer = session_->doc()->layer(retouch->layer);
  if (!layer) return true;
  const std::optional<TileSet>& raster = rasterOf(*layer, retouch->mask);
  // Compares with what dragRetouch last wrote. Only retouch strokes need this; a paint stroke
  // reports a replacement through its own refused status.
  return !raster || raster->tiles() != retouch->stored;
}

void CanvasWidget::abandonDrag() {
  // The drag is put to rest before the document is reverted, as in mouseUp.
  const Drag taken = std::exchange(drag_, drag::None{});
  const DocSessionPtr session = std::exchange(dragSession_, nullptr);
  lastPointer_.reset();
  previewScheduled_ = false;
  lassoPoints_.clear();
  quickPoints_.clear();
  cropStart_.reset();
  transformStart_.reset();
  if (std::holds_alternative<drag::Move>(taken)) {
    ghost_ = Ghost{};
    update();
  }
  // Reverts the picture the drag started on, which need not be the one now shown; the flush below
  // is needed only if it is.
  if (session) session->doc()->revertToLastCommit();
  if (session && session == session_) flush();
  updateOverlay();
}

void CanvasWidget::releaseLostDrag() {
  if (!isBusy()) return;
  PointerEvent at;
  if (lastPointer_) {
    // A copy, because mouseUp resets lastPointer_ while it is still using the event.
    at = *lastPointer_;
  } else {
    // With no drag event yet, the release falls on the press, in view points as mouseUp expects.
    at.location = dragStartView_;
  }
  mouseUp(at);
}

}  // namespace lumatel
