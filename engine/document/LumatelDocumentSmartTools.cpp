// The document's selection and smart-tool operations: a layer's shape as the selection, Smart
// Fill of the selection, skin smoothing and red-eye correction, each on one layer's own pixels.
#include <algorithm>
#include <span>
#include <vector>

#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/document/RasterWriteBack.h"
#include "engine/paint/CanvasSelection.h"
#include "engine/tools/FaceTools.h"
#include "engine/tools/RedEye.h"
#include "engine/tools/SelectionTools.h"

namespace lumatel {
namespace {

constexpr int kSmartFillPatchRadius = 4;
constexpr std::uint64_t kSmartFillSeed = 7;
constexpr double kRedEyeDarken = 0.5;

// The pupil radius for an eye outline: a third of the eye's width or so, never below 3 pixels
// (an eye without points has no width).
double pupilRadius(const std::vector<PointF>& eye) {
  double width = 0;
  if (!eye.empty()) {
    const auto [left, right] = std::minmax_element(
        eye.begin(), eye.end(), [](const PointF& a, const PointF& b) { return a.x < b.x; });
    width = right->x - left->x;
  }
  return std::max(0.32 * width, 3.0);
}

// The tiles a red-eye circle may have changed: those under its square.
IRect circleSquare(PointF center, double radius) {
  return IRect::covering(RectF(center.x - radius, center.y - radius, 2 * radius, 2 * radius));
}

}  // namespace

void LumatelDocument::selectLayerShape(const Uuid& id) {
  const std::optional<IndexPath> found = path(id);
  if (!found) return;
  const RenderCache::Raster raster = LumatelRenderer::contentRaster(layer(*found), grid_, cache_);
  if (!raster) return;
  setSelection(SelectionTools::selection(SelectionTools::fromAlpha(*raster), grid_.width(),
                                         grid_.height(), SelectionOp::replace, nullptr));
}

std::optional<SmartFill::Report> LumatelDocument::smartFill(const Uuid& layer) {
  // A hole mask is one byte per canvas pixel; a selection of another size has no such reading.
  if (!selection_ || selection_->width() != grid_.width() ||
      selection_->height() != grid_.height()) {
    return std::nullopt;
  }
  std::optional<TileSet> raster = editableRaster(layer, false);
  if (!raster) return std::nullopt;
  RGBABuffer buffer = raster->toBuffer();
  const std::span<const std::uint8_t> hole(
      selection_->data(),
      static_cast<std::size_t>(grid_.width()) * static_cast<std::size_t>(grid_.height()));
  SmartFill::Report report;
  try {
    report = SmartFill::fill(buffer, hole, kSmartFillPatchRadius, kSmartFillSeed);
  } catch (const SmartFillInputError&) {
    return std::nullopt;  // a raster off the canvas's size: nothing was changed
  }
  // Nothing selected enough to be a hole, or no patch to take: an unchanged layer is no step.
  if (report.filled == 0) return std::nullopt;
  copyIntoRaster(*raster, buffer,
                 IRect{0, 0, grid_.width(), grid_.height()}.intersection(selection_->bounds()));
  setRaster(layer, false, std::move(*raster), true);
  markAllDirty();
  return report;
}

int LumatelDocument::smoothSkin(const Uuid& layer, double strength) {
  std::optional<TileSet> raster = editableRaster(layer, false);
  if (!raster) return 0;
  const RGBABuffer buffer = raster->toBuffer();
  const std::vector<FaceInfo> faces = FaceTools::faces(buffer);
  if (faces.empty()) return 0;
  const RGBABuffer smoothed = FaceTools::smoothSkin(buffer, faces, strength);
  const CanvasSelection selection(selection_, grid_.width(), grid_.height());
  if (selection.present()) {
    mixIntoRaster(*raster, smoothed, selection);
  } else {
    raster->load(smoothed);
  }
  setRaster(layer, false, std::move(*raster), true);
  markAllDirty();
  return static_cast<int>(faces.size());
}

std::int64_t LumatelDocument::redEye(const Uuid& layer, PointF center, double radius) {
  std::optional<TileSet> raster = editableRaster(layer, false);
  if (!raster) return 0;
  const std::int64_t changed = RedEye::fix(*raster, center, radius, kRedEyeDarken);
  if (changed < 1) return changed;
  setRaster(layer, false, std::move(*raster), true);
  markDirty(circleSquare(center, radius));
  return changed;
}

int LumatelDocument::autoRedEye(const Uuid& layer) {
  const std::optional<TileSet> start = editableRaster(layer, false);
  if (!start) return 0;
  const std::vector<FaceInfo> faces = FaceTools::faces(start->toBuffer());
  int corrected = 0;
  const auto correct = [&](const std::optional<PointF>& pupil, const std::vector<PointF>& eye) {
    if (!pupil) return;
    const double radius = pupilRadius(eye);
    // Fetched again, so each eye sees the corrections of the ones before it.
    std::optional<TileSet> raster = editableRaster(layer, false);
    if (!raster || RedEye::fix(*raster, *pupil, radius, kRedEyeDarken) < 1) return;
    setRaster(layer, false, std::move(*raster), true);
    markDirty(circleSquare(*pupil, radius));
    ++corrected;
  };
  for (const FaceInfo& face : faces) {
    correct(face.leftPupil, face.leftEye);
    correct(face.rightPupil, face.rightEye);
  }
  return corrected;
}

}  // namespace lumatel
