#include "engine/document/MaskGrayPicture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/StreamingCopy.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

constexpr int kBandRows = 16;

// Opaque alpha as a stored word, whatever the byte order: OR-ed onto v * 0x010101 it makes the
// pixel (v, v, v, 255).
std::uint32_t opaqueAlphaWord() {
  const std::uint8_t bytes[4] = {0, 0, 0, 255};
  std::uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

// A row of the grey picture is built in a scratch line and streamed out: the picture is new
// memory that nothing reads soon.
void streamRow(std::uint8_t* destination, const std::uint32_t* line, int pixels) {
  streamingCopy(destination, reinterpret_cast<const std::uint8_t*>(line),
                static_cast<std::size_t>(pixels) * 4);
}

}  // namespace

RGBABuffer maskGrayPicture(const TileSet& mask, const TileGrid& canvas) {
  RGBABuffer gray(canvas.width(), canvas.height());
  const std::uint32_t opaque = opaqueAlphaWord();
  const std::uint32_t white = opaque | 0xFFFFFFu;
  if (mask.grid() != canvas) {
    // A mask of another size: read pixel by pixel, hiding nothing where it does not reach.
    forEachBand(0, gray.height(), kBandRows, [&](int begin, int end) {
      for (int y = begin; y < end; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(gray.row(y));
        for (int x = 0; x < gray.width(); ++x) {
          out[x] = opaque | static_cast<std::uint8_t>(255 - mask.alpha(x, y)) * 0x010101u;
        }
      }
    });
    return gray;
  }
  // Each tile fills its own part of the picture.
  concurrentPerform(static_cast<std::size_t>(canvas.count()), [&](std::size_t index) {
    const IRect part = canvas.rect(static_cast<int>(index));
    const int w = static_cast<int>(part.w);
    const TilePtr& tile = mask.tile(static_cast<int>(index));
    alignas(64) std::uint32_t line[kTileSize];
    if (!tile) std::fill_n(line, w, white);
    for (int ty = 0; ty < part.h; ++ty) {
      if (tile) {
        const std::uint8_t* pixels = tile->row(ty);
        for (int i = 0; i < w; ++i) {
          line[i] = opaque | static_cast<std::uint8_t>(255 - pixels[i * 4 + 3]) * 0x010101u;
        }
      }
      streamRow(gray.row(static_cast<int>(part.y) + ty) + part.x * 4, line, w);
    }
    streamingFence();
  });
  return gray;
}

RGBABuffer grayToMask(const RGBABuffer& gray) {
  RGBABuffer mask(gray.width(), gray.height());
  const int width = gray.width();
  forEachBand(0, gray.height(), kBandRows, [&](int begin, int end) {
    alignas(64) std::uint32_t line[kTileSize];
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* in = gray.row(y);
      std::uint8_t* out = mask.row(y);
      for (int x0 = 0; x0 < width; x0 += kTileSize) {
        const int n = std::min(kTileSize, width - x0);
        for (int i = 0; i < n; ++i) {
          line[i] = static_cast<std::uint8_t>(255 - in[(x0 + i) * 4]) * 0x01010101u;
        }
        streamRow(out + x0 * 4, line, n);
      }
    }
    streamingFence();
  });
  return mask;
}

}  // namespace lumatel
