// A press of the mouse button or the pen on the canvas: where it happened, then a pan, the open
// transform (which takes the press whatever the tool), or the current tool's action. The
// immediate tools finish here; the others leave a drag state that the drag and the release go
// on with. A stroke's first dab is on screen before the press returns.
#include <cmath>
#include <memory>
#include <span>

#include "app/canvas/CanvasWidget.h"
#include "app/canvas/GhostImage.h"
#include "app/canvas/OverlayGeometry.h"
#include "app/canvas/PressRules.h"
#include "app/kit/CountText.h"
#include "engine/document/LumatelBrushStroke.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/document/VectorRender.h"
#include "engine/tools/RetouchStroke.h"
#include "engine/tools/SelectionTools.h"
#include "engine/tools/TransformSession.h"

namespace lumatel {
namespace {

constexpr const char* kSourceSet = "Source set. Now paint where you want the copy.";
constexpr const char* kNoSource = "Alt-click a source spot first, then paint.";
constexpr const char* kNoRedEye =
    "No red found there \u2014 click right on the red pupil, or make the circle bigger.";

}  // namespace

// The point is stored in both coordinate systems before anything else is decided, so the drag and
// the release can measure from it whichever branch below takes the press. dragNow_ starts equal to
// dragStart_, which makes a press without movement a drag of zero length.
void CanvasWidget::mouseDown(const PointerEvent& event) {
  // The keys go to the canvas from now on.
  setFocus(Qt::MouseFocusReason);
  // A release Qt never delivered: the drag ends here as it would have there.
  releaseLostDrag();
  // Focus and the lost drag are dealt with even without a picture. From here on model_ and
  // session_ are set, and the press methods below rely on it: they dereference both without a
  // check of their own.
  if (!model_ || !session_) return;
  const PointF p = event.location;
  const PointF c = canvasPoint(p);
  dragStart_ = c;
  dragNow_ = c;
  dragStartView_ = p;
  const Tool tool = model_->tool();
  // Tested before the open transform, so holding space or choosing the hand still pans while a
  // transform is open.
  if (spaceDown_ || tool == Tool::hand) {
    drag_ = drag::Pan{};
    panStart_ = session_->pan;
    bindDrag(event);
    return;
  }
  // The local shared pointer keeps the transform session alive for the whole call.
  if (const std::shared_ptr<TransformSession> transform = model_->transform()) {
    pressTransform(*transform, c);
    bindDrag(event);
    return;
  }
  switch (tool) {
    case Tool::move:
      pressMove();
      break;
    case Tool::marquee:
    case Tool::ellipse:
      drag_ = drag::Marquee{};
      break;
    case Tool::lasso:
      // Assigned rather than appended, so points left from an earlier lasso do not join this one.
      lassoPoints_ = {c};
      drag_ = drag::Lasso{};
      break;
    case Tool::polygonLasso:
      pressPolygon(event, c);
      break;
    case Tool::magicWand:
      pressMagicWand(event, c);
      break;
    case Tool::quickSelect:
      // The overlay is rebuilt at once so that it can show the quick selection's first point
      // before the pointer moves.
      quickPoints_ = {c};
      drag_ = drag::Quick{};
      updateOverlay();
      break;
    case Tool::crop:
      pressCrop(event, c);
      break;
    case Tool::brush:
    case Tool::eraser:
    case Tool::smudge:
      pressBrush(event, c);
      break;
    case Tool::clone:
    case Tool::heal:
    case Tool::spotHeal:
    case Tool::dodge:
    case Tool::burn:
    case Tool::sponge:
    case Tool::blur:
    case Tool::sharpen:
      pressRetouch(event, c);
      break;
    case Tool::redEye:
      pressRedEye(c);
      break;
    case Tool::gradient:
      drag_ = drag::Gradient{};
      break;
    case Tool::bucket:
      pressBucket(c);
      break;
    case Tool::text:
      pressText(c);
      break;
    case Tool::shape:
      drag_ = drag::Shape{};
      break;
    case Tool::eyedropper:
      pressEyedropper(event, c);
      break;
    case Tool::hand:
      break;  // panned above
    case Tool::zoom:
      // A plain press zooms in and Option zooms out. The anchor is the view point p, not the
      // document point c, because setZoom works out the document point under it by itself.
      zoomStep(!event.modifiers.option, p);
      break;
  }
  // Reached by the immediate tools as well; bindDrag ignores them, since they leave no drag in
  // drag_.
  bindDrag(event);
}

// Holds a share in the session shown at the press. clear() drops session_ but leaves a drag in
// progress alone, so the drag still needs its own way to reach that session and to notice that
// another one is shown.
void CanvasWidget::bindDrag(const PointerEvent& event) {
  if (!isBusy()) return;
  dragSession_ = session_;
  lastPointer_ = event;
}

// ---- Shared rules ----

SelectionOp CanvasWidget::selectionOp(const PointerEvent& event) const {
  // Without a model there is no options bar mode to fall back on, so replace stands in for it.
  return PressRules::selectionOp(event.modifiers,
                                 model_ ? model_->selectionMode() : SelectionOp::replace);
}

std::optional<int> CanvasWidget::transformHit(const TransformSession& session, PointF point) const {
  return PressRules::transformHit(OverlayGeometry::transformHandlePoints(session), point, zoom());
}

// The corners are cleared whether or not a selection came of them, so the next click starts a new
// polygon. With two corners nothing is selected and both are dropped.
void CanvasWidget::finishPolygon(SelectionOp op) {
  if (polyPoints_.size() >= 3) {
    Path path;
    path.addLines(polyPoints_);
    makeSelection(path, op, "Polygon Lasso");
  }
  polyPoints_.clear();
  updateOverlay();
}

void CanvasWidget::makeSelection(const Path& path, SelectionOp op, const std::string& name) {
  if (!model_) return;
  model_->act(name, [&](LumatelDocument& document) {
    document.setSelection(
        Selection::make(path, op, document.selection(), document.width(), document.height(), true));
    return true;
  });
}

// ---- The open transform ----

void CanvasWidget::pressTransform(TransformSession& session, PointF c) {
  const std::optional<int> hit = transformHit(session, c);
  // Copies, because the drag changes the session itself while each step is worked out from the
  // geometry at the press. They are taken before the hit is looked at, since moving and rotating
  // off the handles need them too.
  transformStart_ = TransformStart{session.affine(),
                                   {session.corners().begin(), session.corners().end()},
                                   {session.warp().begin(), session.warp().end()}};
  if (hit) {
    drag_ = drag::Handle{*hit};
    return;
  }
  // Off the handles: inside the quad moves it; outside it rotates a free transform, and moves
  // a perspective or warp one all the same.
  drag_ = drag::Handle{PressRules::kTransformBody};
  if (PressRules::pointInQuad(c, session.shownCorners())) return;
  if (session.mode() == TransformMode::free) drag_ = drag::Handle{PressRules::kTransformRotation};
}

// ---- Selections and the crop rectangle ----

void CanvasWidget::pressCrop(const PointerEvent& event, PointF c) {
  const std::optional<RectF>& crop = model_->cropRect();
  if (!crop) {
    drag_ = drag::Crop{};
    return;
  }
  // The double click, the handle test and cropStart_ all use this one standardized rectangle, so a
  // handle's code fits the geometry its drag starts from.
  const RectF r = crop->standardized();
  // Comes before the handle test, which could otherwise take the second click as the start of a
  // drag. A double click outside the rectangle falls through and is handled like a single press.
  if (event.clickCount > 1 && PressRules::insideRect(r, c)) {
    if (modelCalls_.applyCrop) modelCalls_.applyCrop(*model_);
    return;
  }
  if (const std::optional<std::int64_t> code = PressRules::cropHit(r, c, zoom())) {
    cropStart_ = r;
    drag_ = drag::Handle{*code};
    return;
  }
  // Neither a double click inside nor a handle: a new crop rectangle is begun, and cropStart_ is
  // not touched.
  drag_ = drag::Crop{};
}

// The polygon grows over separate presses and sets no drag state; between them its corners live in
// polyPoints_ alone. A double click as the very first action adds one corner, then finishes with
// just that one, so nothing is selected.
void CanvasWidget::pressPolygon(const PointerEvent& event, PointF c) {
  // A double click adds the corner of its first click and closes on its second.
  if (event.clickCount > 1) {
    finishPolygon(selectionOp(event));
    return;
  }
  if (polyPoints_.size() >= 3) {
    const PointF first = polyPoints_.front();
    // The distance is in document points; times the zoom it is in view points, so the closing
    // radius looks equally large at any zoom. A click 3 across and 4 down from the first corner is
    // 5 document points away, which counts as 10 at zoom 2. The closing click is not added as a
    // corner.
    if (std::hypot(c.x - first.x, c.y - first.y) * zoom() < PressRules::kPolygonCloseRadius) {
      finishPolygon(selectionOp(event));
      return;
    }
  }
  polyPoints_.push_back(c);
  updateOverlay();
}

void CanvasWidget::pressMagicWand(const PointerEvent& event, PointF c) {
  // Both operations are checked before the source is asked for, so no buffer is made that could
  // not be used.
  if (!modelCalls_.selectionSource || !modelCalls_.setSelection) return;
  LumatelModel& model = *model_;
  const std::optional<RGBABuffer> source = modelCalls_.selectionSource(model);
  if (!source) return;
  // The wand starts from a whole pixel: a press at x 12.7 lies in column 12.
  const std::optional<SelectionMask> mask = SelectionTools::magicWand(
      *source, PressRules::truncated<int>(c.x), PressRules::truncated<int>(c.y),
      PressRules::truncated<int>(model.wandTolerance()), model.wandContiguous(), false);
  // Without a mask the current selection stays as it is, whatever the operation.
  if (!mask) return;
  modelCalls_.setSelection(model, *mask, "Magic Wand", selectionOp(event));
}

// ---- Strokes ----

void CanvasWidget::pressBrush(const PointerEvent& event, PointF c) {
  LumatelModel& model = *model_;
  const std::optional<PixelTarget> target = model.pixelTarget(false);
  if (!target) return;
  const Tool tool = model.tool();
  const auto settings = model.brushes().find(std::string(rawValue(tool)));
  if (settings == model.brushes().end()) return;
  // A copy, so forcing the kind below does not reach the settings stored in the model.
  BrushSettings brush = settings->second;
  // Whatever the stored settings say.
  if (tool == Tool::eraser) brush.kind = BrushKind::erase;
  if (tool == Tool::smudge) brush.kind = BrushKind::smudge;
  const OmbrelColor color = event.modifiers.option ? model.secondary() : model.primary();
  // The seed comes from the wall clock, so it varies from stroke to stroke; a clock given through
  // setWallClock makes it repeatable.
  std::shared_ptr<LumatelBrushStroke> stroke =
      LumatelBrushStroke::create(session_->doc(), target->layer, target->isMask, brush, color,
                                 PressRules::strokeSeed(wallClock_()));
  if (!stroke) return;
  // The dab goes in before the stroke is moved into drag_, and flush() then draws in this same
  // call instead of waiting for a scheduled flush.
  stroke->add(PressRules::strokePoint(event, c));
  drag_ = drag::Paint{std::move(stroke), target->isMask};
  flush();
}

void CanvasWidget::pressRetouch(const PointerEvent& event, PointF c) {
  LumatelModel& model = *model_;
  // The result is dereferenced unchecked: mouseDown must call this only for tools that have a
  // retouch kind, and a tool added to that case needs one too.
  const RetouchKind kind = *retouchKind(model.tool());
  const bool sourced = kind == RetouchKind::clone || kind == RetouchKind::heal;
  // Option sets the source and paints nothing. The old offset has to go with the old source, or
  // the next stroke would keep copying from the previous distance. No drag is left behind.
  if (sourced && event.modifiers.option) {
    model.setCloneSource(c);
    model.setCloneOffset(std::nullopt);
    model.setStatus(kSourceSet);
    updateOverlay();
    return;
  }
  const std::optional<PixelTarget> target = model.pixelTarget(false);
  if (!target) return;
  LumatelDocument& document = *session_->doc();
  const std::optional<TileSet> raster = document.editableRaster(target->layer, target->isMask);
  if (!raster) return;
  const auto settings = model.retouch().find(std::string(rawValue(kind)));
  if (settings == model.retouch().end()) return;
  RetouchOffset offset;
  if (sourced) {
    const std::optional<PointF>& source = model.cloneSource();
    if (!source) {
      model.setStatus(kNoSource);
      return;
    }
    // Fixed by the first stroke after the source was set: the source then follows the brush
    // at the same distance across strokes.
    if (!model.cloneOffset()) model.setCloneOffset(PressRules::cloneOffset(*source, c));
    // The line above makes sure an offset is there, either the one kept from an earlier stroke or
    // the one just fixed.
    offset = RetouchOffset{model.cloneOffset()->dx, model.cloneOffset()->dy};
  } else if (kind == RetouchKind::spotHeal) {
    // Half the size is passed, so a size of 30 goes in as 15. This offset is found anew at each
    // press and is not stored in the model, unlike the clone offset.
    offset = RetouchStroke::autoSource(*raster, c, settings->second.size * 0.5);
  }
  auto stroke = std::make_shared<RetouchStroke>(*raster, settings->second, document.selection(),
                                                std::nullopt, offset);
  stroke->add(c);
  document.setRaster(target->layer, target->isMask, stroke->result(), false);
  // flush() renders only tiles marked dirty, so those the dab touched are marked before it is
  // called.
  document.markDirty(stroke->dirty());
  // The tiles exactly as just written, taken before the stroke is moved away. The drag keeps them
  // so that dragIsStale can tell when something else has replaced the pixels.
  std::vector<TilePtr> stored = stroke->result().tiles();
  drag_ = drag::Retouch{std::move(stroke), target->layer, target->isMask, std::move(stored)};
  flush();
}

// ---- The move tool ----

void CanvasWidget::pressMove() {
  LumatelDocument& document = *session_->doc();
  if (!document.activeID()) return;
  const std::optional<IndexPath> path = document.path(*document.activeID());
  if (!path) return;
  const LumatelLayer& layer = document.layer(*path);
  if (layer.isLocked || layer.kind == LumatelLayerKind::adjustment) return;
  std::optional<GhostImage> ghost = ghostImage(layer, document);
  if (!ghost) return;
  // Copied because layer refers into the document, which is changed below; the drag keeps the id
  // and not a reference.
  const Uuid id = layer.id;
  // Shown from the start with an offset of 0, 0, so the ghost stands where the layer was when the
  // layer itself is hidden.
  ghost_ = Ghost{std::move(ghost->image), ghost->bounds, false};
  // Hidden without a step: the release puts the document back to its last commit.
  document.update(id, false, [](LumatelLayer& moved) { moved.isVisible = false; });
  // The hidden layer can have shown in any tile. After this one rendering the ghost is drawn over
  // the finished tiles, so moving it needs no new ones.
  document.markAllDirty();
  flush();
  drag_ = drag::Move{id};
}

// ---- Immediate tools ----

void CanvasWidget::pressRedEye(PointF c) {
  LumatelModel& model = *model_;
  const std::optional<PixelTarget> target = model.pixelTarget(false);
  if (!target) return;
  // Declared outside the action because the status message needs the count after it; it stays 0 if
  // nothing red was found.
  std::int64_t changed = 0;
  model.act("Red Eye", [&](LumatelDocument& document) {
    changed = document.redEye(target->layer, c, model.redEyeSize() * 0.5);
    // Reports whether any pixel changed, where the other actions in these presses return true
    // regardless.
    return changed > 0;
  });
  model.setStatus(changed > 0
                      ? "Red eye fixed (" + counted(changed, "pixel", "pixels").toStdString() + ")."
                      : kNoRedEye);
}

void CanvasWidget::pressBucket(PointF c) {
  LumatelModel& model = *model_;
  const std::optional<PixelTarget> target = model.pixelTarget(false);
  // bucket() gets a layer id and no mask flag, so with the mask as target the press is dropped
  // instead of filling the layer's own pixels.
  if (!target || target->isMask) return;
  model.act("Paint Bucket", [&](LumatelDocument& document) {
    document.bucket(target->layer, PressRules::truncated<std::int64_t>(c.x),
                    PressRules::truncated<std::int64_t>(c.y), model.primary(),
                    PressRules::truncated<std::int64_t>(model.bucketTolerance()), true);
    return true;
  });
}

void CanvasWidget::pressText(PointF c) {
  LumatelModel& model = *model_;
  const LumatelDocument& document = *session_->doc();
  // The first row whose text box holds the point wins, so the order of rows() decides between
  // overlapping texts. Hidden texts are passed over, and a click on one can create a new text
  // there.
  for (const LayerRow& row : document.rows()) {
    const LumatelLayer& layer = row.layer;
    if (layer.kind != LumatelLayerKind::text || !layer.isVisible || !layer.text) continue;
    // The layer stores a position but no box, so the size is measured from its text for the hit
    // test.
    const SizeF size = VectorRender::textSize(*layer.text);
    if (PressRules::insideRect(RectF(layer.text->x, layer.text->y, size.width, size.height), c)) {
      // The press ends here even when no select operation is set: a click on an existing text does
      // not add another.
      if (modelCalls_.select) modelCalls_.select(model, layer.id);
      return;
    }
  }
  // A copy of the model's text settings; the position and colour set below do not flow back. The
  // press becomes the corner from which the hit test above spans the text's box.
  TextSpec spec = model.textSpec();
  spec.x = c.x;
  spec.y = c.y;
  const OmbrelColor& paint = model.primary();
  spec.color = RGBA{paint.r, paint.g, paint.b, paint.a};
  model.act("New Text", [&](LumatelDocument& target) {
    target.addText(spec);
    return true;
  });
}

void CanvasWidget::pressEyedropper(const PointerEvent& event, PointF c) {
  const RGBA8 pixel =
      LumatelRenderer::pixel(*session_->doc(), PressRules::truncated<std::int64_t>(c.x),
                             PressRules::truncated<std::int64_t>(c.y));
  const OmbrelColor color = PressRules::eyedropperColor(pixel);
  // Option picks the secondary colour, in line with pressBrush, which paints with the secondary
  // colour under Option.
  if (event.modifiers.option) {
    model_->setSecondary(color);
  } else {
    model_->setPrimary(color);
  }
}

}  // namespace lumatel
