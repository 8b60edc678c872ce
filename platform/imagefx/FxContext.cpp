/*
 * Renders an area directly when the image can produce it, otherwise by reading bands from a
 * finished copy.
 */
#include "platform/imagefx/FxContext.h"

#include "platform/imagefx/FxKernels.h"

namespace lumatel {

void FxContext::render(const FxImage& image, const FxRect& area, std::uint8_t* destination,
                       std::size_t rowBytes) const {
  if (area.isEmpty() || image.produceInto(area, destination, rowBytes)) return;
  // Made once, ahead of the bands, which then share it.
  const FxImage solid = image.materialized();
  fx::forEachBand(area.height, 32, [&](int first, int end) {
    solid.read(area, first, end - first, destination + static_cast<std::size_t>(first) * rowBytes,
               rowBytes);
  });
}

}  // namespace lumatel
