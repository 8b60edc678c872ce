// The one-click selection builders: select subject and quick select through the segmentation
// service of the vision layer, select sky by a colour and brightness analysis of its own, and
// the reading of the service's soft masks into canvas masks. Each is a pure function of its
// arguments that returns a new width x height mask of the picture and touches no document;
// they run away from the main thread and share only the image-effects context.
#pragma once

#include <span>

#include "engine/core/RGBABuffer.h"
#include "engine/tools/SelectionMask.h"
#include "engine/tools/VisionError.h"
#include "platform/graphics/Geometry.h"
#include "platform/vision/PixelBuffer.h"

namespace lumatel::SelectionTools {

// A soft mask of any size as a width x height canvas mask: nearest sampling (source column
// min(x * pw / width, pw - 1), likewise for rows), each value v (byte / 255, a half or a float)
// becoming the whole part of v x 255 + 0.5 in single precision, held to 0 ... 255; NaN gives
// 0. Other formats give all zeros. An empty array when the buffer's bytes are missing or it
// has no pixels.
SelectionMask pixelBufferToMask(const PixelBuffer& buffer, int width, int height);

// The salient foreground: the segmentation service's instances together, or else its people
// when the instances select no byte at 128 or more. Throws VisionError::noSubject when neither
// gives anything (people must cover more than (width x height) div 100 bytes at 128 or more),
// and the service's VisionRequestError when a request fails.
SelectionMask subjectMask(const RGBABuffer& picture);

// What was brushed: the soft mask of the instances under the points, united (by maximum) with
// the discs of radius max(trunc(radius), 1) around the points on the background (every point
// when no instance is found or the service fails) and the regions the contiguous magic wand
// grows from at most 40 of them, at a tolerance of 12 ... 70 from the colour spread inside the
// discs. All zero without points. Reports no error.
SelectionMask quickSelect(const RGBABuffer& picture, std::span<const PointF> points, double radius);

// The sky: sky-coloured samples of a grid of at most 1023 along the longer side (blue over the
// larger of red and green, or bright and nearly neutral), without the textured ones, grown
// from the top edge, brought back to full size and closed (maximum then minimum of radius 2s)
// and softened (Gaussian of deviation s), s being the grid's step. Cannot fail.
SelectionMask skyMask(const RGBABuffer& picture);

}  // namespace lumatel::SelectionTools
