/*
 * Checks the formats at once but defers the blending: the returned image's recipe fills each
 * output row with the source, then lays it over the matching backdrop row in place.
 */
#include "platform/imagefx/SourceOver.h"

#include <vector>

#include "platform/imagefx/FxFilter.h"
#include "platform/imagefx/FxKernels.h"

namespace lumatel {

FxImage sourceOver(const FxImage& source, const FxImage& backdrop) {
  if (source.format() != FxFormat::rgba8 || backdrop.format() != FxFormat::rgba8) {
    throw FxFilterError("Source-over compositing works on colour images only.");
  }
  // Both are read band by band below, so recipes are computed once now.
  const FxImage top = source.materialized(), bottom = backdrop.materialized();
  const FxRect area = top.extent().unionWith(bottom.extent());
  return FxImage::deferred(FxFormat::rgba8, area, [top, bottom, area](FxRaster& out) {
    fx::forEachBand(out.height(), 16, [&](int first, int end) {
      // One scratch row per thread, reused across bands; the resize fits it to this raster's
      // width.
      thread_local std::vector<std::uint8_t> below;
      below.resize(out.rowBytes());
      for (int y = first; y < end; ++y) {
        std::uint8_t* target = out.row(y);
        top.read(area, y, 1, target, out.rowBytes());
        bottom.read(area, y, 1, below.data(), out.rowBytes());
        for (int x = 0; x < out.width(); ++x) {
          // Source and output may share memory because sourceOverPixel takes the source alpha
          // before writing, and each channel is read before it is overwritten.
          fx::sourceOverPixel(target + x * 4, below.data() + x * 4, target + x * 4);
        }
      }
    });
  });
}

}  // namespace lumatel
