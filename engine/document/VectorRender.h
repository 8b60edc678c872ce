// The pixels of generated layers: the outline and raster of a shape, the raster of a fill, and
// the font, measurement and raster of a text. Pure functions of their arguments, without state:
// every call makes its own bitmap and tiles, shares no tile with anything else, and may run on
// any thread, several at once. Nothing is reported as an error: what cannot be drawn gives a
// tile set without tiles.
#pragma once

#include <functional>

#include "engine/core/TileGrid.h"
#include "engine/core/TileSet.h"
#include "engine/document/FillSpec.h"
#include "engine/document/ShapeSpec.h"
#include "engine/document/TextSpec.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"

namespace lumatel::VectorRender {

// Draws in canvas coordinates (x right, y down, one unit per pixel).
using DrawingFunction = std::function<void(BitmapContext&)>;

// The shape's outline in canvas coordinates, rotation applied; an empty path when a number of
// its box or its rotation is not finite or the outline reaches beyond 4,194,304 pixels (four
// times the largest canvas side) from the origin.
Path path(const ShapeSpec& spec);
// The shape filled and stroked, antialiased, over the tiles its outline and stroke reach. A
// stroke wider than 4,194,304 pixels is not drawn.
TileSet shape(const ShapeSpec& spec, const TileGrid& grid);
// The fill over the whole grid: every tile present.
TileSet fill(const FillSpec& spec, const TileGrid& grid);
// The drawing made over the rectangle grown by 2 pixels and cut to the canvas, with
// antialiasing on and font smoothing off; tiles it leaves transparent are absent.
TileSet drawIntoGrid(const TileGrid& grid, const RectF& covering, const DrawingFunction& draw);

// The font the text is set in: size bounded to 2 ... 3000 points, the family's face with the
// wanted bold and italic traits or its plain face.
Font font(const TextSpec& spec);
// The whole text with its font, colour, tracking and paragraph style; an empty text is one
// space, so that an empty layer still has one line of the font's height.
AttributedString attributed(const TextSpec& spec);
// The size of the text box: the text's width (or the box width when one is set) and height,
// each rounded up to whole pixels plus 2.
SizeF textSize(const TextSpec& spec);
// The text box before rotation: (x, y) and textSize(spec).
RectF textBounds(const TextSpec& spec);
// The text drawn in its box, turned by its rotation about the box's centre.
TileSet text(const TextSpec& spec, const TileGrid& grid);

}  // namespace lumatel::VectorRender
