#include "engine/paint/PaperGrain.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/SeededRandom.h"

namespace lumatel::PaperGrain {
namespace {

// "QARO" in ASCII, first letter most significant.
constexpr std::uint64_t kSeed = 0x5141524F;

struct Octave {
  int lattice;
  float weight;
};

// Coarse to fine; the weights sum to 1.
constexpr Octave kOctaves[] = {{8, 0.35f}, {32, 0.30f}, {64, 0.20f}, {128, 0.15f}};

float smoothstep(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise: a random lattice per octave, smoothly interpolated and wrapped at the edges so
// that the texture tiles without seams, then stretched in contrast around the middle.
std::unique_ptr<Texels> generate() {
  auto texels = std::make_unique<Texels>();
  texels->fill(0.0f);
  SeededRandom random(kSeed);
  std::vector<float> lattice;
  for (const Octave& octave : kOctaves) {
    const int n = octave.lattice;
    lattice.resize(static_cast<std::size_t>(n) * n);
    for (float& value : lattice) value = static_cast<float>(random.unit());
    const float step = static_cast<float>(size / n);
    const auto at = [&](int row, int column) {
      return lattice[static_cast<std::size_t>(row) * n + column];
    };
    for (int y = 0; y < size; ++y) {
      const float fy = static_cast<float>(y) / step;
      const int y0 = static_cast<int>(fy) % n;
      const int y1 = (y0 + 1) % n;
      const float sy = smoothstep(fy - std::floor(fy));
      for (int x = 0; x < size; ++x) {
        const float fx = static_cast<float>(x) / step;
        const int x0 = static_cast<int>(fx) % n;
        const int x1 = (x0 + 1) % n;
        const float sx = smoothstep(fx - std::floor(fx));
        const float a = at(y0, x0), b = at(y0, x1), c = at(y1, x0), e = at(y1, x1);
        const float top = a + (b - a) * sx;
        const float bottom = c + (e - c) * sx;
        (*texels)[static_cast<std::size_t>(y) * size + x] +=
            (top + (bottom - top) * sy) * octave.weight;
      }
    }
  }
  for (float& v : *texels) {
    const float stretched = (v - 0.5f) * 2.2f + 0.6f;
    v = stretched > 0.0f ? (stretched < 1.0f ? stretched : 1.0f) : 0.0f;
  }
  return texels;
}

}  // namespace

const Texels& values() {
  static const std::unique_ptr<Texels> texels = generate();
  return *texels;
}

}  // namespace lumatel::PaperGrain
