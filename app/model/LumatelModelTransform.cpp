// Starting, switching, applying and cancelling the transform of the active layer or its mask.
#include "app/model/LumatelModel.h"
#include "engine/tools/Homography.h"
#include "engine/tools/TransformSession.h"

namespace lumatel {
namespace {

constexpr const char* kTransformStep = "Transform";

std::string hint(TransformMode mode) {
  switch (mode) {
    case TransformMode::free:
      return "Drag inside to move, corners to scale (Shift keeps proportions), outside a corner "
             "to rotate. Return applies.";
    case TransformMode::perspective:
      return "Drag the four corners. Return applies, Esc cancels.";
    case TransformMode::warp:
      return "Drag the 16 warp points. Return applies, Esc cancels.";
  }
  return {};
}

// The warp net spread over a quadrilateral: point (column c, row r) is where the projective map
// of the unit square onto the corners takes (c / 3, r / 3), so rows and columns converge as the
// perspective does (an even grid over a parallelogram).
TransformSession::WarpNet netOver(const TransformSession::Corners& corners) {
  const Homography toCorners = Homography::unitSquare(corners);
  TransformSession::WarpNet net{};
  for (std::size_t i = 0; i < net.size(); ++i) {
    net[i] = toCorners.map(static_cast<double>(i % 4) / 3, static_cast<double>(i / 4) / 3);
  }
  return net;
}

}  // namespace

void LumatelModel::drawTransform(LumatelDocument& document) {
  if (!guarded(kTransformStep, document, [&] { document.previewTransform(*transform_); })) {
    setTransform(nullptr);
  }
}

void LumatelModel::beginTransform(TransformMode mode) {
  const auto document = doc();
  if (!document) return;
  const std::optional<PixelTarget> target = pixelTarget(false);
  if (!target) return;
  const bool wasLive = preview_ || transform_;
  cancelLive();
  std::shared_ptr<TransformSession> session;
  const bool lifted = guarded(kTransformStep, *document, [&] {
    session = document->beginTransform(target->layer, target->isMask);
  });
  if (!session) {
    // A lift that failed has said why in an alert.
    if (lifted) setStatus("Nothing to transform on this layer.");
    // What was live has gone from the picture; the canvas shows that.
    if (wasLive || !lifted) refresh(true);
    return;
  }
  // The session starts untransformed in every mode, so each starts from the unchanged picture.
  session->setMode(mode);
  publish(transformMode_, mode);
  setTransform(std::move(session));
  drawTransform(*document);
  refresh(false);
  if (transform_) setStatus(hint(mode));
}

void LumatelModel::setTransformMode(TransformMode mode) {
  if (!transform_) return;
  // Taken before the change: the new mode starts from exactly what the user saw.
  const TransformSession::Corners shown = transform_->shownCorners();
  transform_->setMode(mode);
  publish(transformMode_, mode);
  switch (mode) {
    case TransformMode::perspective:
      transform_->setCorners(shown);
      break;
    case TransformMode::warp:
      transform_->setWarp(netOver(shown));
      break;
    case TransformMode::free:
      // Its affine transform is as free mode last left it.
      break;
  }
  announce(&LumatelModel::transformChanged);
  if (const auto document = doc()) {
    drawTransform(*document);
    refresh(false);
  }
}

void LumatelModel::applyTransform() {
  if (!transform_ || !doc()) return;
  const std::shared_ptr<TransformSession> session = transform_;
  setTransform(nullptr);
  act(kTransformStep, [&](LumatelDocument& document) {
    // The preview's pixels go; the session renders over its own base.
    revertLive(document);
    document.applyTransform(*session);
    return true;
  });
}

void LumatelModel::cancelTransform() {
  if (!transform_) return;
  if (const auto document = doc()) revertLive(*document);
  setTransform(nullptr);
  refresh(true);
}

}  // namespace lumatel
