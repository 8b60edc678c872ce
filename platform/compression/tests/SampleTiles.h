// Deterministic 256 × 256 premultiplied RGBA tiles of the kinds documents hold, for the codec's
// tests and benchmark.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lumatel::testing {

// Builds each tile pixel by pixel, row after row, in a buffer that starts as zeros. The
// photographic, random and half-transparent kinds draw from one generator as they go, so the order
// and number of draws are part of the content: one more draw changes the noise of all later
// pixels. The seed has no effect on the other kinds. Tests compare stream sizes against fixed
// limits, so a change to a formula here can move them past those limits.
inline constexpr int kSampleTileSide = 256;
inline constexpr std::size_t kSampleTileBytes = kSampleTileSide * kSampleTileSide * 4;

enum class SampleTile { zero, uniform, gradient, photographic, random, halfTransparent };

inline std::string sampleTileName(SampleTile kind) {
  switch (kind) {
    case SampleTile::zero:
      return "zero";
    case SampleTile::uniform:
      return "uniform";
    case SampleTile::gradient:
      return "gradient";
    case SampleTile::photographic:
      return "photographic";
    case SampleTile::random:
      return "random";
    case SampleTile::halfTransparent:
      return "half-transparent";
  }
  // Reached only by a value outside the enumeration, as each enumerator returns above.
  return "?";
}

// xorshift32: the same bytes on every machine.
class SampleNoise {
 public:
  // Xorshift never leaves a zero state, so seed 0 is replaced by 1 and gives the same bytes as
  // seed 1.
  explicit SampleNoise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  std::uint32_t next() {
    // The order of the three shifts defines the sequence. From state 1 the steps give 8,193, 8,193
    // and 270,369.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // In -range…range.
  int signedNext(int range) { return static_cast<int>(next() % (2 * range + 1)) - range; }

 private:
  std::uint32_t state_;
};

// Clamping keeps a sum from wrapping: red in the photographic tile can reach 60 + 127 + 63 + 6 =
// 256, which a bare cast would turn into 0.
inline std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

inline std::vector<std::uint8_t> sampleTile(SampleTile kind, std::uint32_t seed = 1) {
  std::vector<std::uint8_t> tile(kSampleTileBytes, 0);
  SampleNoise noise(seed);
  for (int y = 0; y < kSampleTileSide; ++y) {
    for (int x = 0; x < kSampleTileSide; ++x) {
      std::uint8_t* p = tile.data() + (static_cast<std::size_t>(y) * kSampleTileSide + x) * 4;
      switch (kind) {
        case SampleTile::zero:
          break;
        case SampleTile::uniform:
          p[0] = 180, p[1] = 120, p[2] = 60, p[3] = 255;
          break;
        case SampleTile::gradient:
          p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y);
          p[2] = static_cast<std::uint8_t>((x + y) / 2), p[3] = 255;
          break;
        case SampleTile::photographic:
          // Smooth light with sensor-like grain.
          p[0] = clampByte(60 + x / 2 + y / 4 + noise.signedNext(6));
          p[1] = clampByte(90 + (x + y) / 5 + noise.signedNext(5));
          p[2] = clampByte(140 - y / 3 + noise.signedNext(7));
          p[3] = 255;
          break;
        case SampleTile::random: {
          const std::uint32_t v = noise.next();
          p[0] = static_cast<std::uint8_t>(v), p[1] = static_cast<std::uint8_t>(v >> 8);
          p[2] = static_cast<std::uint8_t>(v >> 16), p[3] = static_cast<std::uint8_t>(v >> 24);
          break;
        }
        case SampleTile::halfTransparent:
          // A soft brush edge over nothing: the upper half is empty, the lower half fades in.
          if (y >= kSampleTileSide / 2) {
            // Alpha climbs by 4 a row and slightly along x: row 128 runs from 0 to 31, and from
            // row 192 on it stays at 255. Colours are then scaled by it, so at alpha 128 red is
            // 200 × 128 / 255 = 100.
            const int alpha = std::min(255, (y - kSampleTileSide / 2) * 4 + x / 8);
            p[0] = static_cast<std::uint8_t>(200 * alpha / 255);
            p[1] = static_cast<std::uint8_t>(80 * alpha / 255);
            p[2] = static_cast<std::uint8_t>(clampByte(40 + noise.signedNext(3)) * alpha / 255);
            p[3] = static_cast<std::uint8_t>(alpha);
          }
          break;
      }
    }
  }
  return tile;
}

}  // namespace lumatel::testing
