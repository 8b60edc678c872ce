// One node of a render plan: a layer's compositing settings resolved for the tile compositor,
// with the rasters it draws from. Built on one thread, then only read by any number of tile
// workers at once.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/AdjustmentProgram.h"
#include "engine/core/BlendMode.h"
#include "engine/document/LumatelLayerKind.h"
#include "engine/document/RenderCache.h"

namespace lumatel {

// A colour overlay: the straight colour that replaces the layer's own in proportion opacity.
struct PlanOverlay {
  float r = 0;
  float g = 0;
  float b = 0;
  float opacity = 0;
};

struct PlanNode {
  LumatelLayerKind kind = LumatelLayerKind::pixel;
  // Both bounded to 0...1 when planned (NaN counts as 0).
  float opacity = 1;
  float fill = 1;
  BlendMode mode = BlendMode::normal;
  bool visible = true;
  // After planning, set only on a node that follows a base in its list which is not an
  // adjustment.
  bool clipping = false;
  // What the node draws from: the layer's pixels or its generated content (null: nothing),
  // its mask when switched on, and the effect raster drawn beneath it. Each lies on the
  // plan's grid; one that did not was left out.
  RenderCache::Raster raster;
  RenderCache::Raster mask;
  RenderCache::Raster under;
  // The compiled adjustment of an adjustment layer (null for every other kind).
  std::shared_ptr<const AdjustmentProgram> program;
  std::optional<PlanOverlay> overlay;
  // A group's own plan; empty for every other kind.
  std::vector<PlanNode> children;
};

}  // namespace lumatel
