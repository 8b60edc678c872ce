// Decoding the noted channel rows of a PSD file straight into tiles: a layer's colour planes
// into premultiplied pixels, a layer mask into the hidden amount, the merged picture into one
// raster. Only the rows and columns on the canvas are decoded, in parallel over bands of tile
// rows, so no plane is ever held whole; every tile is spent from the file's budget before it is
// made.
#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/TileGrid.h"
#include "engine/core/TileSet.h"
#include "engine/io/InputBytes.h"
#include "engine/io/PSDFirstError.h"
#include "engine/io/PSDParser.h"
#include "engine/io/PlaneBudget.h"

namespace lumatel::PSDFile {

// Red, green and blue over one rectangle, with the alpha plane when there is one (255
// without). Colour is premultiplied as (v x a + 127) / 255; a pixel whose alpha is 0 stays
// transparent, and tiles are made only where some pixel is not.
struct ColorRaster {
  const ChannelRows* red = nullptr;
  const ChannelRows* green = nullptr;
  const ChannelRows* blue = nullptr;
  const ChannelRows* alpha = nullptr;
};

// A layer mask over the whole canvas: the plane's value v inside `rect`, `defaultValue`
// elsewhere, stored as the hidden amount 255 - v in all four bytes of a pixel. Tiles are made
// only where v is not 255.
struct MaskRaster {
  const ChannelRows* plane = nullptr;
  IRect rect;
  std::uint8_t defaultValue = 255;
};

// One plane's rows on the canvas decoded only to find a damaged one: what a file that already
// failed further on is checked for.
struct PlaneCheck {
  const ChannelRows* plane = nullptr;
};

struct RasterJob {
  std::int64_t record = 0;  // orders the job's failures; the merged picture comes after all
  std::variant<ColorRaster, MaskRaster, PlaneCheck> source;
  TileSet* target = nullptr;  // over the canvas grid, every tile absent; none for a check
};

// Decodes every job into its target, releasing each band's rows of a mapped file once they are
// decoded, so that only the rows being decoded are resident. Failures go to `errors`, which keeps
// the first in file order (BEReader::Short for a damaged row, PlaneBudgetError when the tiles pass
// the budget); work on records after one that failed may be left undone, and the targets are then
// incomplete. When the tiles the jobs could need fit the budget the bands run in parallel,
// otherwise one after another, so that which one runs out is always the same.
void decodeRasters(const InputBytes& file, std::span<const RasterJob> jobs, const TileGrid& grid,
                   PlaneBudget& budget, FirstError& errors);

// When the channel data failed after the records, throws the first failure in file order:
// the rows on the canvas of every plane before it are decoded first, since a damaged one among
// them comes earlier. Returns when nothing failed.
void throwFirstChannelError(const InputBytes& bytes, ParsedFile& file, const TileGrid& grid);

// The merged picture of a file without layers, as one raster over the canvas: colours
// premultiplied by the fourth channel, opaque with three. Throws what locating it throws, the
// first damaged row, the dialect's damage "channels" for fewer than three channels (after
// their rows are read) and PlaneBudgetError.
TileSet decodeMergedPicture(BEReader& reader, const ParsedFile& file, const TileGrid& grid,
                            PlaneBudget& budget);

}  // namespace lumatel::PSDFile
