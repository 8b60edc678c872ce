// Painting, fills, clears and gradients on one layer's pixels or mask: each lends the raster to
// the painting engine through a host, runs one of its operations on the host's only layer,
// limited by the document's selection, and stores the tiles back once with the version raised.
#include <memory>

#include "engine/core/ByteConversion.h"
#include "engine/document/LumatelBrushStroke.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelOmbrelHost.h"
#include "engine/document/MaskLuminance.h"
#include "engine/paint/FillOptions.h"

namespace lumatel {
namespace {

// Strokes repeat exactly for the same points: jitter, scatter and spray draw from this seed.
constexpr std::uint64_t kWholeStrokeSeed = 1;

// Opaque white on a mask is the hidden amount itself.
void hide(OmbrelDocument& painting, double opacity) {
  painting.fillSelection(OmbrelColor::white, opacity);
}

}  // namespace

IRect LumatelDocument::paintStroke(const std::vector<StrokePoint>& points,
                                   const BrushSettings& brush, const OmbrelColor& color,
                                   const Uuid& layer, bool mask) {
  // Without points nothing is lent: a stroke's start freezes the layer's tiles.
  if (points.empty()) return IRect::zero;
  std::unique_ptr<LumatelBrushStroke> stroke =
      LumatelBrushStroke::create(shared_from_this(), layer, mask, brush, color, kWholeStrokeSeed);
  if (!stroke) return IRect::zero;
  for (const StrokePoint& point : points) stroke->add(point);
  return stroke->end();
}

void LumatelDocument::fill(const Uuid& layer, bool mask, const OmbrelColor& color, double opacity) {
  const auto host = LumatelOmbrelHost::create(shared_from_this(), layer, mask);
  if (!host) return;
  const OmbrelColor paint = boundedColor(color);
  if (!mask) {
    host->host().fillSelection(paint, clampUnit(opacity));
  } else if (revealsOnMask(paint)) {
    host->host().clearLayer(*host->layer());  // on a mask, fading out reveals
  } else {
    hide(host->host(), clampUnit(opacity));
  }
  host->sync(true);
  markAllDirty();
}

void LumatelDocument::bucket(const Uuid& layer, std::int64_t x, std::int64_t y,
                             const OmbrelColor& color, std::int64_t tolerance, bool contiguous) {
  const auto host = LumatelOmbrelHost::create(shared_from_this(), layer, false);
  if (!host) return;
  FillOptions options;
  options.tolerance = tolerance;
  options.contiguous = contiguous;
  options.sampleAllLayers = false;
  options.expand = 1;
  host->host().bucketFill(x, y, boundedColor(color), options, 1);
  // Stored even when nothing was filled: the click is one edit of the layer.
  host->sync(true);
}

void LumatelDocument::clear(const Uuid& layer, bool mask) {
  const auto host = LumatelOmbrelHost::create(shared_from_this(), layer, mask);
  if (!host) return;
  if (mask) {
    hide(host->host(), 1);
  } else {
    host->host().clearLayer(*host->layer());
  }
  host->sync(true);
  markAllDirty();
}

void LumatelDocument::gradient(const Uuid& layer, PointF from, PointF to, GradientKind kind,
                               const OmbrelColor& start, const OmbrelColor& end, double opacity) {
  const auto host = LumatelOmbrelHost::create(shared_from_this(), layer, false);
  if (!host) return;
  host->host().gradientFill(from, to, kind, boundedColor(start), boundedColor(end),
                            clampUnit(opacity));
  host->sync(true);
  markAllDirty();
}

}  // namespace lumatel
