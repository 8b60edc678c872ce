// The colour correction of the healing brushes at the end of a stroke: the difference between
// the untouched surroundings and the source, taken on the ring of pixels around the stroked
// area, is spread smoothly over the area, and every stroked pixel becomes the source's texture
// shifted by it.
#include <algorithm>
#include <cmath>

#include "engine/tools/HealField.h"
#include "engine/tools/RetouchStroke.h"

namespace lumatel {

namespace {

// A sweep that moves no difference by this much (in byte units) ends the relaxation: the field
// has settled far below what a byte can show.
constexpr float kSettled = 1e-4f;
// The coverage above which a pixel belongs to the healed area.
constexpr float kInsideCoverage = 0.001f;

struct Bytes {
  float r, g, b, a;
};

Bytes bytesOf(const RGBA8& p) {
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
          static_cast<float>(p[3])};
}

}  // namespace

void RetouchStroke::healCorrection() {
  if (dirty_.isEmpty()) return;
  const IRect area = dirty_.insetBy(-2).intersection(IRect{0, 0, width_, height_});
  if (area.isEmpty()) return;
  const int rw = static_cast<int>(area.w), rh = static_cast<int>(area.h);
  const TileGrid& grid = original_.grid();
  const std::int64_t dx = std::clamp<std::int64_t>(offset_.dx, -width_, width_);
  const std::int64_t dy = std::clamp<std::int64_t>(offset_.dy, -height_, height_);
  const auto coverageAt = [&](std::int64_t x, std::int64_t y) {
    const std::unique_ptr<Coverage>& tile =
        coverage_[static_cast<std::size_t>(grid.index(static_cast<int>(x), static_cast<int>(y)))];
    if (!tile) return 0.0f;
    return tile->values[(y & (kTileSize - 1)) * kTileSize + (x & (kTileSize - 1))];
  };
  const auto sourceAt = [&](std::int64_t x, std::int64_t y) {
    return bytesOf(source_.pixel(std::clamp<std::int64_t>(x + dx, 0, width_ - 1),
                                 std::clamp<std::int64_t>(y + dy, 0, height_ - 1)));
  };

  std::vector<HealCell> roles(static_cast<std::size_t>(rw) * static_cast<std::size_t>(rh),
                              HealCell::free);
  const auto cell = [&](int i, int j) -> HealCell& {
    return roles[static_cast<std::size_t>(j) * rw + i];
  };
  for (int j = 0; j < rh; ++j) {
    for (int i = 0; i < rw; ++i) {
      if (coverageAt(area.x + i, area.y + j) > kInsideCoverage) cell(i, j) = HealCell::inside;
    }
  }
  const auto insideAt = [&](int i, int j) { return cell(i, j) == HealCell::inside; };
  std::vector<std::pair<int, int>> boundary;
  for (int j = 0; j < rh; ++j) {
    for (int i = 0; i < rw; ++i) {
      if (insideAt(i, j)) continue;
      if ((i > 0 && insideAt(i - 1, j)) || (i < rw - 1 && insideAt(i + 1, j)) ||
          (j > 0 && insideAt(i, j - 1)) || (j < rh - 1 && insideAt(i, j + 1))) {
        cell(i, j) = HealCell::known;
        boundary.emplace_back(i, j);
      }
    }
  }
  if (boundary.empty()) return;

  HealField field(rw, rh, roles);
  double sum[3] = {0, 0, 0};  // whole byte differences: exact in doubles
  for (const auto& [i, j] : boundary) {
    const std::int64_t x = area.x + i, y = area.y + j;
    const Bytes o = bytesOf(original_.pixel(x, y)), s = sourceAt(x, y);
    const HealDifference d{o.r - s.r, o.g - s.g, o.b - s.b};
    field.set(i, j, d);
    for (int c = 0; c < 3; ++c) sum[c] += d[c];
  }
  const float count = static_cast<float>(boundary.size());
  const HealDifference mean{static_cast<float>(sum[0]) / count, static_cast<float>(sum[1]) / count,
                            static_cast<float>(sum[2]) / count};
  for (int j = 0; j < rh; ++j) {
    for (int i = 0; i < rw; ++i) {
      if (insideAt(i, j)) field.set(i, j, mean);
    }
  }
  field.relax(std::min(3 * std::max(rw, rh) + 60, 2500), kSettled);

  for (int j = 0; j < rh; ++j) {
    for (int i = 0; i < rw; ++i) {
      if (!insideAt(i, j)) continue;
      const std::int64_t x = area.x + i, y = area.y + j;
      const float c = coverageAt(x, y);
      const Bytes o = bytesOf(original_.pixel(x, y)), s = sourceAt(x, y);
      const HealDifference d = field.get(i, j);
      const float a = o.a + c * (s.a - o.a);
      const auto channel = [&](float ov, float sv, float dv) {
        const float v = std::max(std::min(ov + c * ((sv + dv) - ov), a), 0.0f);
        return static_cast<std::uint8_t>(v + 0.5f);
      };
      const RGBA8 bytes{channel(o.r, s.r, d[0]), channel(o.g, s.g, d[1]), channel(o.b, s.b, d[2]),
                        static_cast<std::uint8_t>(std::min(a + 0.5f, 255.0f))};
      result_.setPixel(x, y, bytes);
    }
  }
}

}  // namespace lumatel
