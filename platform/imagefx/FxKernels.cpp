/*
 * Splits rows into bands for parallel work and reads raster rows that may run past the raster's
 * edges. paddedCopy() builds on readRow() to give a kernel its halo. Bands run concurrently, so a
 * body must write only what belongs to its own rows.
 */
#include "platform/imagefx/FxKernels.h"

#include <cstring>

#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::fx {

void forEachBand(int rows, int minRows, const std::function<void(int, int)>& body) {
  if (rows <= 0) return;
  // A few bands per thread keep the load balanced when bands differ in cost.
  const int threads = static_cast<int>(maximumConcurrency());
  const int wanted = std::max(1, threads * 4);
  // With 8 threads, 1000 rows and minRows 16, 32 bands are wanted, so each takes 32 rows and the
  // last only 8.
  const int bandRows = std::max(std::max(minRows, 1), (rows + wanted - 1) / wanted);
  const int bands = (rows + bandRows - 1) / bandRows;
  concurrentPerform(static_cast<std::size_t>(bands), [&](std::size_t band) {
    const int first = static_cast<int>(band) * bandRows;
    body(first, std::min(rows, first + bandRows));
  });
}

void readRow(const FxPlane& plane, int row, int col0, int count, std::uint8_t* destination) {
  if (count <= 0) return;
  const FxRaster& raster = *plane.raster;
  const int channels = raster.channels();
  const std::size_t pixelBytes = static_cast<std::size_t>(channels);
  const int w = raster.width(), h = raster.height();
  // An empty raster has no edge pixel to repeat, and the row clamp below would get an upper bound
  // of -1.
  if (w == 0 || h == 0) {
    std::memset(destination, 0, static_cast<std::size_t>(count) * pixelBytes);
    return;
  }
  const bool clamp = plane.edge == FxEdge::clamp;
  if (!clamp && (row < 0 || row >= h)) {
    std::memset(destination, 0, static_cast<std::size_t>(count) * pixelBytes);
    return;
  }
  const std::uint8_t* source = raster.row(std::clamp(row, 0, h - 1));
  const std::int64_t end = std::int64_t{col0} + count;
  // Splits the span into left, inside and right parts. For w = 10, col0 = -3 and count = 15 they
  // are 3, 10 and 2 pixels; a span wholly to one side gets 0 inside.
  const int inside0 = static_cast<int>(std::clamp<std::int64_t>(col0, 0, w));
  const int inside1 = static_cast<int>(std::clamp<std::int64_t>(end, inside0, w));
  const int before =
      static_cast<int>(std::clamp<std::int64_t>(std::int64_t{inside0} - col0, 0, count));
  const int within = inside1 - inside0;
  const int after = count - before - within;
  std::uint8_t* out = destination;
  // Moves `out` on as it writes, so the three parts must be written from left to right.
  const auto repeat = [&](const std::uint8_t* pixel, int n) {
    if (!clamp) {
      std::memset(out, 0, static_cast<std::size_t>(n) * pixelBytes);
    } else if (channels == 1) {
      std::memset(out, pixel[0], static_cast<std::size_t>(n));
    } else {
      for (int i = 0; i < n; ++i) std::memcpy(out + i * pixelBytes, pixel, pixelBytes);
    }
    out += static_cast<std::size_t>(n) * pixelBytes;
  };
  repeat(source, before);
  std::memcpy(out, source + inside0 * pixelBytes, static_cast<std::size_t>(within) * pixelBytes);
  out += static_cast<std::size_t>(within) * pixelBytes;
  repeat(source + (w - 1) * pixelBytes, after);
}

FxRaster paddedCopy(const FxPlane& plane, int col0, int row0, int width, int height) {
  FxRaster copy(plane.raster->format(), width, height);
  for (int y = 0; y < copy.height(); ++y) readRow(plane, row0 + y, col0, copy.width(), copy.row(y));
  return copy;
}

// The edge rule is not carried over: like a deferred output, the result is transparent outside its
// placement.
FxImage copyOf(const FxPlane& plane) {
  // Images are immutable, so the unchanged output can share the input's pixels.
  return FxImage(plane.raster, plane.placement);
}

}  // namespace lumatel::fx
