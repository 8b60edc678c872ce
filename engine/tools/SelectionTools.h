// The selection tools: a freshly made canvas mask combined with the current selection into the
// document's selection, the outline the canvas draws around it, masks from a raster's alpha and
// from a selection, the refinements of the refine-selection sheet and the magic wand. Pure
// functions of their arguments; the refinements and the wand's softening render through the
// shared image-effects context.
#pragma once

#include <optional>
#include <span>

#include "engine/core/RGBABuffer.h"
#include "engine/core/TileSet.h"
#include "engine/paint/Selection.h"
#include "engine/paint/SelectionOp.h"
#include "engine/tools/SelectionMask.h"
#include "engine/tools/StraightPicture.h"
#include "platform/graphics/Path.h"

namespace lumatel::SelectionTools {

// The mask combined with the existing selection by `op` as a new selection owning its own
// bytes, with the mask's bounds and its outline(). Without an existing selection, or for
// replace, the mask stands as it is, and subtract and intersect leave nothing. An existing
// selection of another size is read as if cut or padded with 0 at its top-left. Nothing (no
// selection) when the mask does not hold width x height bytes or no byte is left above 0. An
// outline of more than kMaxOutlineCorners points is replaced by the border of the bounds.
SelectionPtr selection(std::span<const std::uint8_t> mask, int width, int height, SelectionOp op,
                       const SelectionPtr& existing);

// The border between the pixels whose byte is 128 or more and the rest, as separate two-point
// subpaths along pixel edges (canvas pixels, y downward): each maximal horizontal run, line by
// line from the top, then each vertical run, line by line from the left (see outlineRuns).
// Empty when no byte is 128 or more; the border of the bounds of the non-zero bytes when it
// would hold more than kMaxOutlineCorners points. Throws std::invalid_argument for a mask of
// another length.
Path outline(std::span<const std::uint8_t> mask, int width, int height);

// The alpha byte of every canvas pixel of the set, 0 in absent tiles.
SelectionMask fromAlpha(const TileSet& set);
// A copy of the selection's coverage bytes.
SelectionMask maskArray(const Selection& selection);

// The refinements: each reads a width x height mask (std::invalid_argument, before reading,
// for another length) and returns a new one through the mask pass. A NaN amount acts as 0; an
// infinite one as the image-effects layer's largest blur or radius.
//
// Gaussian blur of standard deviation `radius`; the mask unchanged for a radius of 0 or less.
SelectionMask feather(std::span<const std::uint8_t> mask, int width, int height, double radius);
// The largest (pixels > 0) or smallest (pixels < 0) value within a disc of radius |pixels|:
// the selection grows or shrinks. The mask unchanged for 0.
SelectionMask grow(std::span<const std::uint8_t> mask, int width, int height, double pixels);
// Feathered by `radius` (not at all for 0 or less), then 255 where 128 or more and 0 elsewhere.
SelectionMask smooth(std::span<const std::uint8_t> mask, int width, int height, double radius);
// A band about `pixels` wide centred on the selection's edge: the mask grown by pixels / 2
// less the mask shrunk by pixels / 2, at least 0. All 0 for a width of 0 or less.
SelectionMask border(std::span<const std::uint8_t> mask, int width, int height, double pixels);

// The pixels whose straight colour and alpha each lie within `tolerance` (held to 0 ... 255)
// of those of pixel (x, y): every such pixel of the picture, or only those 4-connected to the
// seed through such pixels when `contiguous`. 255 selected, 0 not; with `antialias` softened
// by a Gaussian blur of deviation 0.7. Nothing when (x, y) lies outside the picture.
std::optional<SelectionMask> magicWand(const RGBABuffer& picture, int x, int y, int tolerance,
                                       bool contiguous, bool antialias);
// The same over a picture un-premultiplied beforehand, with the same result: for callers that
// run the wand many times on one picture.
std::optional<SelectionMask> magicWand(const StraightPicture& picture, int x, int y, int tolerance,
                                       bool contiguous, bool antialias);

}  // namespace lumatel::SelectionTools
