/*
 * Paints a brush's sample stroke into a temporary document and returns the flattened picture,
 * working on a copy of the brush whose settings are limited to suit the small canvas.
 */
#include "engine/paint/BrushPreview.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/paint/BrushLibrary.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel::BrushPreview {
namespace {

constexpr std::uint64_t kSeed = 1;
constexpr int kCurvePoints = 61;
const OmbrelColor kBandColor{0.55, 0.6, 0.7, 1};

}  // namespace

std::optional<Image> render(const BrushSettings& brush, int width, int height,
                            const OmbrelColor& color) {
  if (width < 1 || height < 1) return std::nullopt;
  OmbrelDocument document(width, height, 72);
  const double middle = height / 2.0;

  BrushSettings sample = brush;
  sample.stabilizer = 0;
  // At height 100 the curve strays 22 pixels from the middle and a dab of at most 55 adds 27.5, so
  // without jitter or scatter the stroke reaches 49.5, inside the half height of 50.
  sample.size = std::min(0.55 * height, sample.size);
  if (sample.spray) sample.particleSize = std::min(3.0, sample.particleSize);

  if (brush.kind != BrushKind::paint) {
    // Something for the eraser, smudge or blur to work on.
    BrushSettings band = *BrushLibrary::named("Hard Round");
    band.size = 0.5 * height;
    document.paintStroke({StrokePoint(6, middle, 1), StrokePoint(width - 6, middle, 1)}, band,
                         kBandColor, nullptr, kSeed);
  }

  std::vector<StrokePoint> curve;
  curve.reserve(kCurvePoints);
  for (int i = 0; i < kCurvePoints; ++i) {
    const double t = i / 60.0;
    curve.emplace_back(10 + t * (width - 20),
                       middle + std::sin(2 * std::numbers::pi * t) * height * 0.22,
                       0.15 + 0.85 * std::sin(std::numbers::pi * t), 0, 0, t);
  }
  // A faint eraser would hardly mark the band: the Airbrush Eraser's flow of 0.08 is raised to
  // 0.5, in the sample only.
  if (brush.kind == BrushKind::erase) sample.flow = std::max(sample.flow, 0.5);
  document.paintStroke(curve, sample, color, nullptr, kSeed);
  return document.flattened().makeCGImage();
}

}  // namespace lumatel::BrushPreview
