// The tile compositor: an ordered list of layer inputs, bottom first, turned into premultiplied
// RGBA8 one 256 x 256 tile at a time, as display images of chosen tiles, or as a whole canvas.
// Accumulates in Float; honours visibility, opacity, blend mode and tint, and gathers clipping
// inputs into a group with the input below them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/BlendFormulas.h"
#include "engine/core/CompositeInput.h"
#include "engine/core/RGBABuffer.h"
#include "engine/core/Tile.h"
#include "engine/core/TileGrid.h"
#include "platform/graphics/Image.h"

namespace lumatel::Compositor {

// Floats of a 256 x 256 accumulator: red, green, blue, alpha (premultiplied) per pixel.
inline constexpr std::size_t kAccumulatorFloats = kTileBytes;

// Draws one tile onto an accumulator of kAccumulatorFloats. With accEmpty, no atop and no
// tint the accumulator is overwritten with the tile's bytes × opacity ÷ 255 (pixels of alpha 0
// included); callers pass accEmpty only while the accumulator is all zero. Otherwise every
// pixel whose alpha byte is not 0 is tinted and composited with blendPixel.
void blendTile(float* acc, const Tile& tile, float opacity, BlendMode mode, bool atop,
               const std::optional<Tint>& tint, bool accEmpty);

// Composites one tile index of the stack into kTileBytes output bytes in tile layout, every
// colour byte at most its alpha byte. Throws std::out_of_range for a negative index or an
// input without an entry at it.
void compositeTile(int index, std::span<const CompositeInput> layers, std::uint8_t* out);

// The listed tiles composited in parallel, each as an image of its canvas rectangle. A
// repeated index keeps one image; a tile whose image cannot be made has no entry. Throws
// std::out_of_range for an index outside the grid or inputs that do not cover it.
std::map<int, Image> compositeImages(std::span<const int> indices,
                                     std::span<const CompositeInput> layers, const TileGrid& grid);

// Every tile composited in parallel into one buffer of the canvas size. Throws
// std::out_of_range for inputs that do not cover the grid.
RGBABuffer flatten(std::span<const CompositeInput> layers, const TileGrid& grid);

}  // namespace lumatel::Compositor
