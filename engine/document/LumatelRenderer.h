// The layered renderer: the render plan of a layer list, the tile compositor that turns a plan
// into pixels, and the whole-picture services built on it (flattening, canvas tile images,
// single pixels and thumbnails).
//
// A plan is built on the calling thread and then only read, so its tiles may be rendered on any
// number of threads at once. Plans of a captured document state may be built and rendered on
// any thread; plans of the live tree only on the thread that edits the document, which must not
// write the layers' tiles while one of their plans is being rendered.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/RGBA8.h"
#include "engine/core/RGBABuffer.h"
#include "engine/core/TileGrid.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelLayer.h"
#include "engine/document/PlanNode.h"
#include "engine/document/RenderCache.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"

namespace lumatel::LumatelRenderer {

// ---- Render plan --------------------------------------------------------------------------

// The key of a specification's stored form: the 64-bit FNV-1a hash of its JSON with sorted
// keys and no spacing, in lowercase hexadecimal without leading zeros; "?" when it cannot be
// encoded.
std::string specKeyOfJson(const Json& json);

// The key of any specification with a stored form, or of an optional one (nothing encodes as
// null and has a key of its own).
template <class Spec>
std::string specKey(const Spec& spec) {
  try {
    return specKeyOfJson(encodeJson(spec));
  } catch (const JsonEncodeError&) {
    return "?";
  }
}

// The key the layer's effect raster is kept under: its version stamp, the canvas size and the
// effects settings (for text, fill and shape layers also their own settings). The stamp, unlike
// the version, never repeats, so a preview reverted and applied again gets a new key.
std::string effectKey(const LumatelLayer& layer, const TileGrid& grid);

// The raster a layer's content composites from: a pixel layer's own pixels; the generated
// raster of a text, fill or shape layer, kept in the cache until its settings or the canvas
// size change; nothing for adjustments, groups, a generated kind without its settings, or
// pixels that do not lie on the grid.
RenderCache::Raster contentRaster(const LumatelLayer& layer, const TileGrid& grid,
                                  RenderCache& cache);

// One node per layer, in the same order (bottom first), hidden ones included; groups hold the
// plans of their children. Clipping is normalised in every list: a clipping layer with no base
// below it, or above an adjustment base, composites as an ordinary layer.
std::vector<PlanNode> plan(std::span<const LumatelLayer> layers, const TileGrid& grid,
                           RenderCache& cache);

// ---- Tile compositing ---------------------------------------------------------------------

// The composite of one tile of the grid the plan was built for, as kTileBytes premultiplied
// RGBA8 bytes in tile layout, every colour byte at most its alpha byte. Reads only the plan.
void renderTile(int index, std::span<const PlanNode> plan, std::uint8_t* out);

// ---- Whole pictures -----------------------------------------------------------------------

// Every tile of the grid rendered in parallel into one buffer of the canvas size. The bytes do
// not depend on the number of threads.
RGBABuffer flatten(std::span<const PlanNode> plan, const TileGrid& grid);
// The document's layer tree, or any list of layers, with the document's grid and cache.
RGBABuffer flatten(const LumatelDocument& document);
RGBABuffer flatten(std::span<const LumatelLayer> layers, const LumatelDocument& document);

// The images of the listed tiles of the document's composite, each of the size of the tile's
// part inside the canvas; rendered in parallel from one plan. Indices outside the grid are
// skipped; an index listed twice keeps one image.
std::map<int, Image> tileImages(const LumatelDocument& document, std::span<const int> tiles);

// The composited premultiplied pixel; (0, 0, 0, 0) outside the canvas.
RGBA8 pixel(const LumatelDocument& document, std::int64_t x, std::int64_t y);

// The layer's content scaled by nearest neighbour to fit a square of maxSide, without its
// mask, opacity, blend mode or effects; a group shows its children composited. Nothing for an
// adjustment layer, a layer without content raster, or a maxSide below 1.
std::optional<Image> thumbnail(const LumatelLayer& layer, const LumatelDocument& document,
                               int maxSide);
// The layer's mask (switched on or not) as grey, white where it reveals; nothing without a mask
// or for a maxSide below 1.
std::optional<Image> maskThumbnail(const LumatelLayer& layer, const LumatelDocument& document,
                                   int maxSide);

}  // namespace lumatel::LumatelRenderer
