// The smudge dab: the first dab of a stroke picks up the pixels under it into a grid that
// travels with the brush; every later dab deposits some of that paint and picks up more.
#include <algorithm>
#include <cmath>

#include "engine/core/FloatToByte.h"
#include "engine/core/Saturating.h"
#include "engine/paint/BrushStroke.h"
#include "engine/paint/DabCoverage.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/TileParts.h"

namespace lumatel {
namespace {

constexpr std::uint8_t kTransparent[4] = {};

}  // namespace

void BrushStroke::smudge(double x, double y, double diameter) {
  if (!loadReady_) {
    // The grid must hold the largest dab the stroke can make: with size jitter a dab grows to
    // almost (1 + sizeJitter) times the brush's size, and a grid sized from the size alone
    // would cut such dabs to a square. Without jitter this is the brush's size.
    const double largest = brush_.size * (1 + brush_.sizeJitter);
    loadR_ = static_cast<int>(std::ceil(largest / 2)) + 1;
    const auto side = static_cast<std::size_t>(2 * loadR_ + 1);
    load_.assign(4 * side * side, 0.0f);
    const std::size_t tilesAcross = side / kTileSize + 2;
    smudgeWritten_.assign(tilesAcross * tilesAcross, IRect::zero);
  }
  const std::int64_t cx = saturatingInt64(std::round(x));
  const std::int64_t cy = saturatingInt64(std::round(y));
  const float radius = static_cast<float>(std::max(diameter / 2, 1.0));
  // Beyond half a pixel past the radius no edge covers anything.
  const std::int64_t reach =
      std::min<std::int64_t>(loadR_, static_cast<std::int64_t>(std::ceil(radius + 0.5f)));
  const IRect box =
      IRect{saturatingSub(cx, reach), saturatingSub(cy, reach), 2 * reach + 1, 2 * reach + 1}
          .intersection(IRect{0, 0, W_, H_});

  forEachTilePart(layer_->grid(), box, [&](std::size_t slot, int index, const IRect& part) {
    smudgeWritten_[slot] = smudgeTile(index, part, cx, cy, radius);
  });
  IRect written = IRect::zero;
  const int slots = layer_->grid().span(box).count();
  for (int slot = 0; slot < slots; ++slot) written = written.unionWith(smudgeWritten_[slot]);
  loadReady_ = true;
  dirty_ = dirty_.unionWith(written);
  document_.markDirty(written);
}

IRect BrushStroke::smudgeTile(int index, const IRect& part, std::int64_t cx, std::int64_t cy,
                              float radius) {
  const IRect origin = layer_->grid().rect(index);
  const Tile* current = layer_->tiles()[static_cast<std::size_t>(index)].get();
  Tile* writable = nullptr;
  const bool pickUp = !loadReady_;
  const bool keepAlpha = layer_->alphaLocked;
  const float hardness = static_cast<float>(brush_.hardness);
  const bool hard = hasHardEdge(radius, hardness);
  const float inner = hardness * radius;
  const float strength = static_cast<float>(brush_.strength);
  const float pickRate = 0.15f + 0.6f * (1.0f - strength);
  const int side = 2 * loadR_ + 1;
  std::int64_t minX = part.maxX(), minY = part.maxY(), maxX = -1, maxY = -1;

  for (std::int64_t py = part.y; py < part.maxY(); ++py) {
    std::int64_t x1 = part.maxX();
    // Picking up ignores the selection: unselected paint still travels.
    const std::uint8_t* selection = nullptr;
    if (!pickUp && !selectionSpan(py, x1, selection)) continue;
    const int dy = static_cast<int>(py - cy);
    const int ty = static_cast<int>(py - origin.y);
    float* cellRow = load_.data() + static_cast<std::size_t>(dy + loadR_) * side * 4;
    for (std::int64_t px = part.x; px < x1; ++px) {
      const int dx = static_cast<int>(px - cx);
      // Exact in float: the squared distance of whole offsets stays far below 2^24.
      const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
      float w = edgeCoverage(d, radius, inner, hard);
      if (w <= 0) continue;
      const Tile* source = writable ? writable : current;
      const int tx = static_cast<int>(px - origin.x);
      const std::uint8_t* p = source ? source->row(ty) + tx * 4 : kTransparent;
      float* cell = cellRow + static_cast<std::size_t>(dx + loadR_) * 4;
      if (pickUp) {
        for (int k = 0; k < 4; ++k) cell[k] = p[k];
        continue;
      }
      if (selection) {
        w *= static_cast<float>(selection[px]) / 255.0f;
        if (w <= 0) continue;
      }
      if (keepAlpha && p[3] == 0) continue;
      const float before[4] = {static_cast<float>(p[0]), static_cast<float>(p[1]),
                               static_cast<float>(p[2]), static_cast<float>(p[3])};
      const float k = w * strength;
      const float alpha = keepAlpha ? before[3] : before[3] + (cell[3] - before[3]) * k;
      if (!writable) writable = &layer_->writableTile(index);
      std::uint8_t* out = writable->row(ty) + tx * 4;
      for (int c = 0; c < 3; ++c) {
        const float colour = before[c] + (cell[c] - before[c]) * k;
        out[c] = truncatedByte(std::min(alpha, colour) + 0.5f);
      }
      out[3] = truncatedByte(alpha + 0.5f);
      const float pick = w * pickRate;
      for (int c = 0; c < 4; ++c) cell[c] += (before[c] - cell[c]) * pick;
      minX = std::min(minX, px);
      maxX = std::max(maxX, px);
      minY = std::min(minY, py);
      maxY = std::max(maxY, py);
    }
  }
  if (maxX < 0) return IRect::zero;
  return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace lumatel
