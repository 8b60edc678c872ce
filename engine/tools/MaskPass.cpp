#include "engine/tools/MaskPass.h"

#include <stdexcept>

#include "engine/core/LumatelCI.h"

namespace lumatel {

SelectionMask maskPass(std::span<const std::uint8_t> mask, int width, int height,
                       const MaskFilter& filter) {
  requireMaskLength(mask, width, height, "mask pass");
  SelectionMask out(mask.size(), 0);
  if (out.empty()) return out;
  const FxImage image = FxImage::fromPixels(FxFormat::gray8, mask.data(), width, height,
                                            static_cast<std::size_t>(width));
  const FxRect canvas{0, 0, width, height};
  const FxImage filtered = filter(image.clampedToExtent());
  // One byte a pixel is all `out` has room for.
  if (filtered.format() != FxFormat::gray8) {
    throw std::invalid_argument("mask pass: the filter made a colour image of a mask");
  }
  // Rendering the whole canvas at once lets the filter's kernel write straight into `out`.
  LumatelCI::context().render(filtered.cropped(canvas), canvas, out.data(),
                              static_cast<std::size_t>(width));
  return out;
}

}  // namespace lumatel
