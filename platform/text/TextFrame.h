// Laying text out in a frame: lines broken at paragraph ends and wrapped at words (anywhere in
// a word longer than the line) at the frame's width, set from the frame's top downward and
// aligned within its width. Measuring and drawing lay the text out alike and are reentrant:
// any thread may call them, several at once.
#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/text/AttributedString.h"

namespace lumatel {

// Lines wider than this always wrap, whatever the width asked for.
inline constexpr double kMaxTextLineWidth = 1'000'000;

// The size the text needs within the constraints: the widest line (its trailing spaces
// included) by the height of the lines that fit within the height constraint. Lines wrap at
// the constraint's width; a width that is not positive wraps nowhere (up to kMaxTextLineWidth).
SizeF suggestFrameSize(const AttributedString& text, SizeF constraints);

// Draws the lines that fit in the frame through the context's current transform, clip and
// antialiasing, the first line at the frame's top. The frame is in user space with y growing
// downward (after the canvas flip), so glyphs stand upright in canvas coordinates. Subpixel
// glyph edges are used only when the context allows font smoothing; glyph outlines are never
// hinted.
void drawTextFrame(BitmapContext& context, const AttributedString& text, const RectF& frame);

}  // namespace lumatel
