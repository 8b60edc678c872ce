#include "engine/core/Compositor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/CompositorKernels.h"
#include "engine/core/TileSchedule.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::Compositor {
namespace {

using compositor::Kernels;
using compositor::kStripFloats;
using compositor::kStripPixels;

constexpr int kTilePixels = kTileSize * kTileSize;

// Working memory of one thread, made on its first tile and kept for the thread's life, so that
// no tile allocates.
struct Scratch {
  alignas(64) float acc[kStripFloats];
  alignas(64) float group[kStripFloats];
};

Scratch& scratch() {
  thread_local std::unique_ptr<Scratch> mine;
  if (!mine) mine = std::make_unique_for_overwrite<Scratch>();
  return *mine;
}

bool drawable(const CompositeInput& input, int index) {
  return input.visible && input.opacity > 0 && input.tiles[static_cast<std::size_t>(index)];
}

// Every input must hold an entry for each index below `entries`.
void checkCoverage(std::span<const CompositeInput> layers, std::size_t entries) {
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].tiles.size() < entries) {
      throw std::out_of_range("compositor input " + std::to_string(i) + " has " +
                              std::to_string(layers[i].tiles.size()) + " tiles, " +
                              std::to_string(entries) + " needed");
    }
  }
}

void checkIndex(int index, int count) {
  if (index < 0 || index >= count) {
    throw std::out_of_range("tile index " + std::to_string(index) + " is outside 0..<" +
                            std::to_string(count));
  }
}

// Draws `count` pixels of a tile from pixel `offset` on onto a planar strip. With accEmpty the
// strip counts as all zero whatever it holds.
void drawStrip(const Kernels& kernels, float* strip, const Tile& tile, int offset, int count,
               float opacity, BlendMode mode, bool atop, const std::optional<Tint>& tint,
               bool accEmpty) {
  const float k = opacity / 255.0f;
  const std::uint8_t* source = tile.pixels() + static_cast<std::size_t>(offset) * 4;
  if (accEmpty) {
    if (!atop && !tint) return kernels.copyBytes(strip, source, count, k);
    for (int plane = 0; plane < 4; ++plane) std::fill_n(strip + plane * kStripPixels, count, 0.0f);
  }
  kernels.blendBytes(strip, source, count, k, mode, atop, tint ? &*tint : nullptr);
}

// Calls body(base, first member, end of members) for every base of the stack that is drawn at
// the tile index, bottom first; the members are the clipping inputs directly above the base,
// drawn or not.
template <class Body>
void forEachDrawnBase(std::span<const CompositeInput> layers, int index, Body&& body) {
  for (std::size_t i = 0; i < layers.size();) {
    const std::size_t groupBegin = i + 1;
    std::size_t groupEnd = groupBegin;
    while (groupEnd < layers.size() && layers[groupEnd].clipping) ++groupEnd;
    if (drawable(layers[i], index)) body(layers[i], groupBegin, groupEnd);
    i = groupEnd;
  }
}

std::size_t firstDrawnMember(std::span<const CompositeInput> layers, int index, std::size_t begin,
                             std::size_t end) {
  while (begin < end && !drawable(layers[begin], index)) ++begin;
  return begin;
}

// A plain copy onto the empty accumulator and the consecutive inputs in normal mode without
// group or tint that follow it, gathered so that the kernel draws them in one pass.
class NormalRun {
 public:
  static bool accepts(const CompositeInput& input) {
    return input.mode == BlendMode::normal && !input.tint &&
           compositor::suitsNormalRun(input.opacity / 255.0f);
  }
  void add(const std::uint8_t* source, float opacity, bool copy) {
    if (size_ == 0) fromEmpty_ = copy;
    sources_[size_] = source;
    k_[size_] = opacity / 255.0f;
    ++size_;
  }
  bool full() const { return size_ == kCapacity; }
  void draw(const Kernels& kernels, float* acc, int count) {
    if (size_ > 0) kernels.normalOverRun(acc, sources_, k_, size_, count, fromEmpty_);
    size_ = 0;
  }
  // The run drawn as the last step of a strip, written straight to the output rows; false,
  // with nothing done, when the run is empty.
  bool drawStored(const Kernels& kernels, float* acc, int count, std::uint8_t* out,
                  std::size_t stride) {
    if (size_ == 0) return false;
    kernels.normalOverRunStored(out, stride, acc, sources_, k_, size_, count, fromEmpty_);
    size_ = 0;
    return true;
  }

 private:
  static constexpr int kCapacity = 32;
  const std::uint8_t* sources_[kCapacity];
  float k_[kCapacity];
  int size_ = 0;
  bool fromEmpty_ = false;
};

// The accumulator strip of `count` pixels as bytes, written to rows of `out` that lie `stride`
// bytes apart.
void storeStrip(const Kernels& kernels, const float* acc, int count, std::uint8_t* out,
                std::size_t stride) {
  if (stride == kTileRowBytes) return kernels.store(out, acc, count);
  for (int row = 0; row < count / kTileSize; ++row) {
    kernels.store(out + row * stride, acc + row * kTileSize, kTileSize);
  }
}

// The whole stack drawn onto the accumulator strip of `count` pixels from pixel `offset` on
// and written as bytes to rows of `out` that lie `stride` bytes apart.
void compositeStrip(const Kernels& kernels, Scratch& s, int index,
                    std::span<const CompositeInput> layers, int offset, int count,
                    std::uint8_t* out, std::size_t stride) {
  bool accEmpty = true;
  NormalRun run;
  forEachDrawnBase(
      layers, index, [&](const CompositeInput& base, std::size_t begin, std::size_t end) {
        const Tile& baseTile = *base.tiles[static_cast<std::size_t>(index)];
        std::size_t member = firstDrawnMember(layers, index, begin, end);
        // Onto the empty accumulator an input without group or tint is a plain copy, whatever
        // its mode.
        if (member == end && (accEmpty ? !base.tint : NormalRun::accepts(base))) {
          run.add(baseTile.pixels() + static_cast<std::size_t>(offset) * 4, base.opacity, accEmpty);
          if (run.full()) run.draw(kernels, s.acc, count);
          accEmpty = false;
          return;
        }
        run.draw(kernels, s.acc, count);
        if (member == end) {
          drawStrip(kernels, s.acc, baseTile, offset, count, base.opacity, base.mode, false,
                    base.tint, accEmpty);
        } else {
          // The base goes into the group unblended at full opacity; members mix with it and with
          // the members below them, atop, so the group keeps the base's alpha.
          drawStrip(kernels, s.group, baseTile, offset, count, 1.0f, BlendMode::normal, false,
                    base.tint, true);
          for (; member < end; ++member) {
            const CompositeInput& input = layers[member];
            if (!drawable(input, index)) continue;
            drawStrip(kernels, s.group, *input.tiles[static_cast<std::size_t>(index)], offset,
                      count, input.opacity, input.mode, true, input.tint, false);
          }
          if (accEmpty) {
            kernels.copyPlanes(s.acc, s.group, count, base.opacity);
          } else {
            kernels.blendPlanes(s.acc, s.group, count, base.opacity, base.mode, false);
          }
        }
        accEmpty = false;
      });
  if (!run.drawStored(kernels, s.acc, count, out, stride)) {
    storeStrip(kernels, s.acc, count, out, stride);
  }
}

// What the stack comes to at a tile index before any pixel is read: nothing drawn, one input
// whose bytes come out unchanged (but for colour above alpha), or real compositing.
struct TileShape {
  int drawnBases = 0;
  const Tile* lone = nullptr;
};

TileShape shapeOf(std::span<const CompositeInput> layers, int index) {
  TileShape shape;
  forEachDrawnBase(layers, index,
                   [&](const CompositeInput& base, std::size_t begin, std::size_t end) {
                     if (++shape.drawnBases > 1) return;
                     if (base.opacity == 1.0f && !base.tint &&
                         firstDrawnMember(layers, index, begin, end) == end) {
                       shape.lone = base.tiles[static_cast<std::size_t>(index)].get();
                     }
                   });
  if (shape.drawnBases != 1) shape.lone = nullptr;
  return shape;
}

// The first `rows` rows of a tile of the stack, 256 pixels each, written to rows of `out`
// that lie `stride` bytes apart.
void compositeRows(int index, std::span<const CompositeInput> layers, std::uint8_t* out,
                   std::size_t stride, int rows) {
  const TileShape shape = shapeOf(layers, index);
  const Kernels& kernels = compositor::kernels();
  if (shape.drawnBases == 0 || shape.lone) {
    for (int y = 0; y < rows; ++y) {
      if (shape.lone) {
        kernels.storeCapped(out + y * stride, shape.lone->row(y), kTileSize);
      } else {
        std::memset(out + y * stride, 0, kTileRowBytes);
      }
    }
    return;
  }
  Scratch& s = scratch();
  const int pixels = rows * kTileSize;
  for (int offset = 0; offset < pixels; offset += kStripPixels) {
    const int count = std::min(kStripPixels, pixels - offset);
    compositeStrip(kernels, s, index, layers, offset, count,
                   out + static_cast<std::size_t>(offset / kTileSize) * stride, stride);
  }
}

}  // namespace

void blendTile(float* acc, const Tile& tile, float opacity, BlendMode mode, bool atop,
               const std::optional<Tint>& tint, bool accEmpty) {
  const float k = opacity / 255.0f;
  const std::uint8_t* bytes = tile.pixels();
  if (accEmpty && !atop && !tint) {
    for (std::size_t i = 0; i < kAccumulatorFloats; ++i) acc[i] = bytes[i] * k;
    return;
  }
  // The kernels work on planes: each strip of the interleaved accumulator is taken apart,
  // drawn onto and put back together.
  const Kernels& kernels = compositor::kernels();
  float* planes = scratch().acc;
  for (int offset = 0; offset < kTilePixels; offset += kStripPixels) {
    float* pixels = acc + static_cast<std::size_t>(offset) * 4;
    for (int p = 0; p < kStripPixels; ++p) {
      for (int c = 0; c < 4; ++c) planes[c * kStripPixels + p] = pixels[p * 4 + c];
    }
    kernels.blendBytes(planes, bytes + static_cast<std::size_t>(offset) * 4, kStripPixels, k, mode,
                       atop, tint ? &*tint : nullptr);
    for (int p = 0; p < kStripPixels; ++p) {
      for (int c = 0; c < 4; ++c) pixels[p * 4 + c] = planes[c * kStripPixels + p];
    }
  }
}

void compositeTile(int index, std::span<const CompositeInput> layers, std::uint8_t* out) {
  if (index < 0) throw std::out_of_range("tile index " + std::to_string(index) + " is negative");
  checkCoverage(layers, static_cast<std::size_t>(index) + 1);
  compositeRows(index, layers, out, kTileRowBytes, kTileSize);
}

std::map<int, Image> compositeImages(std::span<const int> indices,
                                     std::span<const CompositeInput> layers, const TileGrid& grid) {
  if (indices.empty()) return {};
  for (int index : indices) checkIndex(index, grid.count());
  checkCoverage(layers,
                static_cast<std::size_t>(*std::max_element(indices.begin(), indices.end())) + 1);

  return tileschedule::images(indices, grid,
                              [&](int index, std::uint8_t* out, std::size_t stride, int rows) {
                                compositeRows(index, layers, out, stride, rows);
                              });
}

RGBABuffer flatten(std::span<const CompositeInput> layers, const TileGrid& grid) {
  checkCoverage(layers, static_cast<std::size_t>(grid.count()));
  return tileschedule::flatten(grid,
                               [&](int index, std::uint8_t* out, std::size_t stride, int rows) {
                                 compositeRows(index, layers, out, stride, rows);
                               });
}

}  // namespace lumatel::Compositor
