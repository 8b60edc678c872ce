// Image geometry of the whole picture: Image Size, Canvas Size, quarter turns, flips and crops,
// each followed by fitting the picture into the view (the flips keep the view).
#include <algorithm>
#include <cmath>

#include "app/model/LumatelModel.h"

namespace lumatel {

namespace {

bool sideInRange(std::int64_t side) {
  return side >= LumatelModel::kMinimumSide && side <= LumatelModel::kMaximumSide;
}

bool sizeInRange(std::int64_t width, std::int64_t height) {
  return sideInRange(width) && sideInRange(height);
}

}  // namespace

void LumatelModel::fitCanvas() {
  if (const auto view = canvas()) view->fit();
}

void LumatelModel::resizeImage(std::int64_t width, std::int64_t height) {
  act("Image Size", [=](LumatelDocument& doc) {
    if (!sizeInRange(width, height)) return false;
    doc.resizeImage(width, height);
    return true;
  });
  fitCanvas();
}

void LumatelModel::resizeCanvas(std::int64_t width, std::int64_t height, double ax, double ay) {
  act("Canvas Size", [=](LumatelDocument& doc) {
    // A NaN or infinite anchor places the picture nowhere: refused like a size out of range.
    if (!sizeInRange(width, height) || !std::isfinite(ax) || !std::isfinite(ay)) return false;
    doc.resizeCanvas(width, height, std::clamp(ax, 0.0, 1.0), std::clamp(ay, 0.0, 1.0));
    return true;
  });
  fitCanvas();
}

void LumatelModel::rotate(std::int64_t quarterTurns) {
  act("Rotate", [=](LumatelDocument& doc) {
    // A whole number of turns changes nothing, and is a step all the same.
    doc.rotate(quarterTurns);
    return true;
  });
  fitCanvas();
}

void LumatelModel::flip(bool horizontal) {
  act(horizontal ? "Flip Horizontal" : "Flip Vertical", [=](LumatelDocument& doc) {
    doc.flip(horizontal);
    return true;
  });
}

void LumatelModel::cropToSelection() {
  act("Crop", [](LumatelDocument& doc) {
    if (!doc.selection()) return false;
    doc.crop(doc.selection()->bounds());
    return true;
  });
  fitCanvas();
}

void LumatelModel::applyCrop() {
  if (!cropRect_) return;
  const RectF rect = *cropRect_;
  // The rectangle goes before the picture changes, so the canvas never draws it on the new one.
  setCropRect(std::nullopt);
  act("Crop", [&rect](LumatelDocument& doc) {
    // A rectangle outside the canvas crops nothing, and is a step all the same.
    doc.crop(IRect::covering(rect.standardized()));
    return true;
  });
  fitCanvas();
}

}  // namespace lumatel
