// One layer of a layered picture: identity, how it composites, its lock, its rasters, the
// settings of what it generates, its effects and, for a group, its children. A value: copying it
// shares tiles, never pixels; whoever keeps a copy that must not change calls freezeAll() first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/AdjustmentSpec.h"
#include "engine/core/BlendMode.h"
#include "engine/core/TileSet.h"
#include "engine/document/EffectsSpec.h"
#include "engine/document/FillSpec.h"
#include "engine/document/LumatelLayerKind.h"
#include "engine/document/ShapeSpec.h"
#include "engine/document/TextSpec.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

struct LumatelLayer {
  Uuid id;
  std::string name;
  LumatelLayerKind kind;
  double opacity = 1;      // the whole layer, effects included
  double fillOpacity = 1;  // the layer's own content only
  BlendMode blendMode = BlendMode::normal;
  bool isVisible = true;
  bool isLocked = false;
  bool isClipping = false;  // clipped to the nearest non-clipping layer below in the same list
  std::optional<TileSet> pixels;
  std::optional<TileSet> mask;  // alpha is the hidden amount
  bool maskEnabled = true;
  std::optional<AdjustmentSpec> adjustment;
  std::optional<FillSpec> fill;
  std::optional<TextSpec> text;
  std::optional<ShapeSpec> shape;
  EffectsSpec effects;
  std::vector<LumatelLayer> children;  // bottom first
  bool isExpanded = true;
  int version = 0;  // edit counter
  // A number no other bump of any layer in this process has had, taken by every bump of
  // `version`. Versions repeat when a preview is reverted and applied again; the stamp does
  // not, so it is what keys the layer's effect raster in the render cache. Copies and captured
  // states keep it; files, fingerprints and comparisons leave it out.
  std::uint64_t versionStamp = nextVersionStamp();

  LumatelLayer(const Uuid& layerID, std::string layerName, LumatelLayerKind layerKind)
      : id(layerID), name(std::move(layerName)), kind(layerKind) {}

  // Adds 1 to `version` and takes a fresh stamp: the one way a layer's version goes up.
  void bumpVersion();
  static std::uint64_t nextVersionStamp();

  // A new pixel layer with a fresh identifier and an empty raster over the grid.
  static LumatelLayer pixelLayer(std::string name, const TileGrid& grid);

  bool hasMask() const { return mask.has_value(); }
  bool isAdjustment() const { return kind == LumatelLayerKind::adjustment; }
  bool isGroup() const { return kind == LumatelLayerKind::group; }
  bool isVector() const {
    return kind == LumatelLayerKind::text || kind == LumatelLayerKind::shape ||
           kind == LumatelLayerKind::fill;
  }

  // Freezes every tile of the pixels and mask of this layer and all its descendants, so the
  // next write through any copy copies the tile first.
  void freezeAll() const;

  // Visibility of canvas pixel (x, y) through the mask, 0...255: 255 where the mask is off,
  // absent, outside its grid or has no tile there.
  std::uint8_t maskValue(std::int64_t x, std::int64_t y) const;

  // A hash of everything the user can see or set (not the expanded flag or the version).
  std::uint64_t fingerprint() const;
};

// One row of the flattened layer tree, for lists.
struct LayerRow {
  Uuid id;
  int depth = 0;  // 0 at the top level, one more per enclosing group
  LumatelLayer layer;
};

}  // namespace lumatel
