// The refinements of the refine-selection sheet, each one or two mask passes.
#include <algorithm>
#include <cmath>

#include "engine/paint/CoverageMask.h"
#include "engine/tools/MaskPass.h"
#include "engine/tools/SelectionTools.h"
#include "platform/dispatch/ParallelBands.h"
#include "platform/imagefx/GaussianBlur.h"
#include "platform/imagefx/Morphology.h"

namespace lumatel::SelectionTools {
namespace {

// A NaN amount acts as 0; the image-effects layer holds infinite ones to its ceilings.
double amountOf(double value) { return std::isnan(value) ? 0 : value; }

SelectionMask unchanged(std::span<const std::uint8_t> mask) {
  return SelectionMask(mask.begin(), mask.end());
}

// body(i) for every byte index of a width x height mask, bands of rows in parallel.
template <class Body>
void forEachByte(int width, int height, Body body) {
  const std::size_t rowBytes = static_cast<std::size_t>(width);
  forEachBand(0, height, kMaskRowsPerBand, [&](int first, int end) {
    const std::size_t stop = static_cast<std::size_t>(end) * rowBytes;
    for (std::size_t i = static_cast<std::size_t>(first) * rowBytes; i < stop; ++i) body(i);
  });
}

}  // namespace

SelectionMask feather(std::span<const std::uint8_t> mask, int width, int height, double radius) {
  requireMaskLength(mask, width, height, "feather");
  radius = amountOf(radius);
  if (radius <= 0) return unchanged(mask);
  return maskPass(mask, width, height,
                  [radius](const FxImage& image) { return gaussianBlur(image, radius); });
}

SelectionMask grow(std::span<const std::uint8_t> mask, int width, int height, double pixels) {
  requireMaskLength(mask, width, height, "grow");
  pixels = amountOf(pixels);
  if (pixels == 0) return unchanged(mask);
  const double radius = std::abs(pixels);
  return maskPass(mask, width, height, [pixels, radius](const FxImage& image) {
    return pixels > 0 ? morphologyMaximum(image, radius) : morphologyMinimum(image, radius);
  });
}

SelectionMask smooth(std::span<const std::uint8_t> mask, int width, int height, double radius) {
  requireMaskLength(mask, width, height, "smooth");
  SelectionMask out = feather(mask, width, height, radius);
  forEachByte(width, height, [&](std::size_t i) { out[i] = out[i] >= 128 ? 255 : 0; });
  return out;
}

SelectionMask border(std::span<const std::uint8_t> mask, int width, int height, double pixels) {
  requireMaskLength(mask, width, height, "border");
  const double half = 0.5 * amountOf(pixels);
  // Shrunk by -half, a mask never exceeds itself grown by -half: a width of 0 or less leaves
  // nothing, with no pass needed to show it.
  if (!(half > 0)) return SelectionMask(mask.size(), 0);
  SelectionMask outer = grow(mask, width, height, half);
  const SelectionMask inner = grow(mask, width, height, -half);
  forEachByte(width, height, [&](std::size_t i) {
    outer[i] = static_cast<std::uint8_t>(outer[i] > inner[i] ? outer[i] - inner[i] : 0);
  });
  return outer;
}

}  // namespace lumatel::SelectionTools
