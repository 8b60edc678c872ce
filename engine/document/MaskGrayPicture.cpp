#include "engine/document/MaskGrayPicture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

constexpr int kBandRows = 64;

// One grey pixel (v, v, v, 255) as the word it is stored as.
std::uint32_t grayWord(std::uint8_t v) {
  const std::uint8_t bytes[4] = {v, v, v, 255};
  std::uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

}  // namespace

RGBABuffer maskGrayPicture(const TileSet& mask, const TileGrid& canvas) {
  RGBABuffer gray(canvas.width(), canvas.height());
  const TileGrid& grid = mask.grid();
  const bool sameGrid = grid == canvas;
  forEachBand(0, gray.height(), kBandRows, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      auto* out = reinterpret_cast<std::uint32_t*>(gray.row(y));
      if (!sameGrid) {
        // A mask of another size: read pixel by pixel, 0 hidden where it does not reach.
        for (int x = 0; x < gray.width(); ++x) out[x] = grayWord(255 - mask.alpha(x, y));
        continue;
      }
      for (int col = 0; col < grid.cols(); ++col) {
        const int x0 = col * kTileSize;
        const int w = std::min(kTileSize, gray.width() - x0);
        const TilePtr& tile = mask.tile(grid.index(x0, y));
        if (!tile) {
          std::fill_n(out + x0, w, grayWord(255));
          continue;
        }
        const std::uint8_t* alpha = tile->row(y & (kTileSize - 1)) + 3;
        for (int i = 0; i < w; ++i) out[x0 + i] = grayWord(255 - alpha[i * 4]);
      }
    }
  });
  return gray;
}

RGBABuffer grayToMask(const RGBABuffer& gray) {
  RGBABuffer mask(gray.width(), gray.height());
  forEachBand(0, gray.height(), kBandRows, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* in = gray.row(y);
      auto* out = reinterpret_cast<std::uint32_t*>(mask.row(y));
      for (int x = 0; x < gray.width(); ++x) {
        out[x] = static_cast<std::uint8_t>(255 - in[x * 4]) * 0x01010101u;
      }
    }
  });
  return mask;
}

}  // namespace lumatel
