// Layer masks: adding one of the four starting masks, deleting, inverting, baking into the
// pixels and selecting what a mask shows. Every pass runs tile by tile in parallel and makes a
// mask tile only where something is hidden.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/document/LumatelDocument.h"
#include "engine/paint/CanvasSelection.h"
#include "engine/tools/SelectionTools.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

// The raster on the document's grid: itself when it lies there, otherwise its pixels cut or
// padded at the top-left, so tile indices name the same places in every pass.
TileSet onGrid(const TileSet& raster, const TileGrid& grid) {
  if (raster.grid() == grid) return raster;
  TileSet fitted(grid);
  fitted.load(raster.region(IRect{0, 0, grid.width(), grid.height()}));
  return fitted;
}

// The mask tile of one tile's canvas part, or none when nothing in it is hidden. hiddenRow(ty,
// out) writes the hidden amounts of the part's row ty into out and returns whether any is not
// 0. Each pixel holds its amount in all four bytes; beyond the canvas the tile stays 0.
template <class HiddenRow>
TilePtr maskTile(const IRect& part, const HiddenRow& hiddenRow) {
  TilePtr tile;
  const int width = static_cast<int>(part.w), height = static_cast<int>(part.h);
  const std::size_t tail = (kTileSize - static_cast<std::size_t>(width)) * 4;
  std::uint8_t hidden[kTileSize];
  for (int ty = 0; ty < height; ++ty) {
    if (!hiddenRow(ty, hidden)) {
      if (tile) std::memset(tile->row(ty), 0, kTileRowBytes);
      continue;
    }
    if (!tile) {
      // The rows before this one hid nothing; every byte of the rest is written below.
      tile = std::make_shared<Tile>(Tile::Uninitialized{});
      std::memset(tile->pixels(), 0, static_cast<std::size_t>(ty) * kTileRowBytes);
    }
    std::uint32_t* out = reinterpret_cast<std::uint32_t*>(tile->row(ty));
    for (int i = 0; i < width; ++i) out[i] = hidden[i] * 0x01010101u;
    std::memset(out + width, 0, tail);
  }
  if (tile) {
    std::memset(tile->row(height), 0, static_cast<std::size_t>(kTileSize - height) * kTileRowBytes);
  }
  return tile;
}

// A mask over the grid built tile by tile in parallel from each tile's canvas part.
// tileFor(index, part) gives the tile or none.
template <class TileFor>
TileSet buildMask(const TileGrid& grid, const TileFor& tileFor) {
  TileSet mask(grid);
  // Each iteration sets only its own tile's slot.
  concurrentPerform(static_cast<std::size_t>(grid.count()), [&](std::size_t k) {
    const int index = static_cast<int>(k);
    const IRect part = grid.rect(index);
    TilePtr tile = tileFor(index, part);
    if (tile) mask.setTile(index, std::move(tile));
  });
  return mask;
}

// 255 - s (reveal the selection) or s (hide it) for every selection byte s of the part.
template <bool RevealSelected>
TileSet maskFromSelection(const TileGrid& grid, const CanvasSelection& selection) {
  return buildMask(grid, [&](int, const IRect& part) {
    return maskTile(part, [&](int ty, std::uint8_t* hidden) {
      const std::uint8_t* s = selection.row(part.y + ty) + part.x;
      unsigned any = 0;
      for (int i = 0; i < part.w; ++i) {
        const std::uint8_t v = RevealSelected ? static_cast<std::uint8_t>(255 - s[i]) : s[i];
        hidden[i] = v;
        any |= v;
      }
      return any != 0;
    });
  });
}

TileSet newMask(const TileGrid& grid, NewMask how, const SelectionPtr& selection) {
  TileSet mask(grid);
  if (how == NewMask::hideAll) {
    mask.fillAll(RGBA8{255, 255, 255, 255});  // beyond the canvas too
    return mask;
  }
  // Without a selection every pixel counts as selected when revealing it and as unselected
  // when hiding it: either way nothing is hidden.
  if (how == NewMask::revealAll || !selection) return mask;
  const CanvasSelection canvas(selection, grid.width(), grid.height());
  return how == NewMask::revealSelection ? maskFromSelection<true>(grid, canvas)
                                         : maskFromSelection<false>(grid, canvas);
}

TileSet invertedMask(const TileSet& mask) {
  const TileGrid& grid = mask.grid();
  return buildMask(grid, [&](int index, const IRect& part) {
    const TilePtr& old = mask.tile(index);
    if (!old) {
      return maskTile(part, [&](int, std::uint8_t* hidden) {
        std::memset(hidden, 255, static_cast<std::size_t>(part.w));
        return true;
      });
    }
    return maskTile(part, [&](int ty, std::uint8_t* hidden) {
      const std::uint8_t* alpha = old->row(ty) + 3;
      unsigned any = 0;
      for (int i = 0; i < part.w; ++i) {
        const auto v = static_cast<std::uint8_t>(255 - alpha[static_cast<std::size_t>(i) * 4]);
        hidden[i] = v;
        any |= v;
      }
      return any != 0;
    });
  });
}

// Every byte b of the tile becomes (b × (255 − a) + 127) ÷ 255, a the mask's alpha at its
// pixel; where a is 0 that leaves b as it is.
void bakeTile(Tile& pixels, const Tile& mask) {
  std::uint8_t* p = pixels.pixels();
  const std::uint8_t* m = mask.pixels();
  for (std::size_t i = 0; i < kTileBytes; i += 4) {
    const unsigned keep = 255u - m[i + 3];
    for (std::size_t c = 0; c < 4; ++c) {
      p[i + c] = static_cast<std::uint8_t>((p[i + c] * keep + 127u) / 255u);
    }
  }
}

TileSet bakedPixels(TileSet pixels, const TileSet& mask) {
  // Each iteration writes only its own tile's slot; tiles without a mask tile, or under a mask
  // tile hiding nothing, are neither copied nor written.
  concurrentPerform(pixels.tiles().size(), [&](std::size_t k) {
    const int index = static_cast<int>(k);
    const TilePtr& hidden = mask.tile(index);
    if (!pixels.tile(index) || !hidden || hidden->isEmpty()) return;
    bakeTile(pixels.writable(index), *hidden);
  });
  return pixels;
}

// What the mask shows at every canvas pixel: 255 minus its alpha, 255 where it has no tile.
SelectionMask visibility(const TileSet& mask) {
  SelectionMask shown = SelectionTools::fromAlpha(mask);
  const int width = mask.grid().width();
  forEachBand(0, mask.grid().height(), kMaskRowsPerBand, [&](int first, int end) {
    std::uint8_t* row = shown.data() + static_cast<std::size_t>(first) * width;
    const std::size_t count = static_cast<std::size_t>(end - first) * width;
    for (std::size_t i = 0; i < count; ++i) row[i] = static_cast<std::uint8_t>(255 - row[i]);
  });
  return shown;
}

// The layer with the id when it has a mask; the reference lasts until the tree changes.
const LumatelLayer* layerWithMask(const LumatelDocument& document, const Uuid& id) {
  const std::optional<IndexPath> found = document.path(id);
  if (!found) return nullptr;
  const LumatelLayer& target = document.layer(*found);
  return target.mask ? &target : nullptr;
}

}  // namespace

void LumatelDocument::addMask(const Uuid& id, NewMask how) {
  // Built only for a layer of the tree, but the canvas redraws either way.
  if (path(id)) {
    TileSet mask = newMask(grid_, how, selection_);
    update(id, true, [&](LumatelLayer& layer) {
      layer.mask = std::move(mask);
      layer.maskEnabled = true;
    });
  }
  markAllDirty();
}

void LumatelDocument::deleteMask(const Uuid& id) {
  update(id, true, [](LumatelLayer& layer) { layer.mask.reset(); });
  markAllDirty();
}

void LumatelDocument::invertMask(const Uuid& id) {
  const LumatelLayer* target = layerWithMask(*this, id);
  if (!target) return;
  TileSet inverted = invertedMask(onGrid(*target->mask, grid_));
  update(id, true, [&](LumatelLayer& layer) { layer.mask = std::move(inverted); });
  markAllDirty();
}

void LumatelDocument::applyMask(const Uuid& id) {
  const LumatelLayer* target = layerWithMask(*this, id);
  if (!target || target->kind != LumatelLayerKind::pixel || !target->pixels) return;
  TileSet baked = bakedPixels(onGrid(*target->pixels, grid_), onGrid(*target->mask, grid_));
  update(id, true, [&](LumatelLayer& layer) {
    layer.pixels = std::move(baked);
    layer.mask.reset();
  });
  markAllDirty();
}

void LumatelDocument::selectMask(const Uuid& id) {
  const LumatelLayer* target = layerWithMask(*this, id);
  if (!target) return;
  const SelectionMask shown = visibility(onGrid(*target->mask, grid_));
  selection_ = SelectionTools::selection(shown, width(), height(), SelectionOp::replace, nullptr);
}

}  // namespace lumatel
