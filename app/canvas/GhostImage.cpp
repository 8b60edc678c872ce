/*
 * Renders one layer alone, finds the box of its pixels that are not fully transparent and copies
 * that box into a display image. coveredBounds supplies both the copy's offset and the position
 * returned with the image. The scan and the copy run in parallel without locks, because each task
 * writes only its own band's extent or its own image row.
 */
#include "app/canvas/GhostImage.h"

#include <algorithm>
#include <span>
#include <vector>

#include "app/canvas/DisplayPixels.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

constexpr int kRowsPerBand = 64;

// The rectangle of the pixels whose alpha is not 0; none when there is none.
std::optional<IRect> coveredBounds(const RGBABuffer& buffer) {
  // Rounded up, so 130 rows make three bands, the last of 2 rows. A height of 0 makes none and
  // ends in nullopt.
  const int bands = (buffer.height() + kRowsPerBand - 1) / kRowsPerBand;
  struct Extent {
    int left, top, right, bottom;  // right and bottom exclusive; left > right when empty
  };
  std::vector<Extent> extents(static_cast<std::size_t>(bands),
                              Extent{buffer.width(), buffer.height(), 0, 0});
  concurrentPerform(static_cast<std::size_t>(bands), [&](std::size_t band) {
    Extent& e = extents[band];
    const int first = static_cast<int>(band) * kRowsPerBand;
    const int end = std::min(buffer.height(), first + kRowsPerBand);
    for (int y = first; y < end; ++y) {
      const std::uint8_t* row = buffer.row(y);
      int x0 = 0;
      while (x0 < buffer.width() && row[x0 * 4 + 3] == 0) ++x0;
      // Leaving on an empty row also guards the scan from the right, which has no bound of its own
      // and relies on a covered pixel to stop it.
      if (x0 == buffer.width()) continue;
      int x1 = buffer.width();
      while (row[(x1 - 1) * 4 + 3] == 0) --x1;
      e.left = std::min(e.left, x0);
      e.right = std::max(e.right, x1);
      e.top = std::min(e.top, y);
      // No max is needed, as y only grows within a band.
      e.bottom = y + 1;
    }
  });
  Extent all{buffer.width(), buffer.height(), 0, 0};
  // Merged after the parallel part has finished; bands without a covered pixel are passed over.
  for (const Extent& e : extents) {
    if (e.left >= e.right) continue;
    all.left = std::min(all.left, e.left);
    all.top = std::min(all.top, e.top);
    all.right = std::max(all.right, e.right);
    all.bottom = std::max(all.bottom, e.bottom);
  }
  if (all.left >= all.right) return std::nullopt;
  return IRect{all.left, all.top, all.right - all.left, all.bottom - all.top};
}

}  // namespace

std::optional<GhostImage> ghostImage(const LumatelLayer& layer, const LumatelDocument& document) {
  // The flag is changed on a copy, so the document's own layer stays hidden if it was.
  LumatelLayer shown = layer;
  shown.isVisible = true;
  const RGBABuffer alone =
      LumatelRenderer::flatten(std::span<const LumatelLayer>(&shown, 1), document);
  const std::optional<IRect> bounds = coveredBounds(alone);
  if (!bounds) return std::nullopt;
  const int w = static_cast<int>(bounds->w), h = static_cast<int>(bounds->h);
  QImage image(w, h, kDisplayFormat);
  if (image.isNull()) return std::nullopt;
  // The rows are reached from one pointer: QImage's own row access is not for several threads.
  std::uint8_t* const bits = image.bits();
  const auto stride = static_cast<std::size_t>(image.bytesPerLine());
  concurrentPerform(static_cast<std::size_t>(h), [&](std::size_t j) {
    const int y = static_cast<int>(bounds->y) + static_cast<int>(j);
    // Image row j comes from buffer row bounds->y + j, starting bounds->x pixels in: with bounds
    // at (12, 40), row 3 reads buffer row 43 from byte 48.
    rgbaToArgb(alone.row(y) + bounds->x * 4, bits + j * stride, w);
  });
  return GhostImage{std::move(image), *bounds};
}

}  // namespace lumatel
