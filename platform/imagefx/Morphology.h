// Disc-shaped morphology of colour images and masks: the largest (dilate) or smallest (erode)
// value of each channel within a radius, for growing, shrinking and bordering selections.
#pragma once

#include "platform/imagefx/FxImage.h"

namespace lumatel {

// The largest radius computed; larger values act as this one.
inline constexpr double kMaxMorphologyRadius = 400;

// Each channel of each pixel becomes the largest (maximum) or smallest (minimum) value among
// the pixels whose centres lie within `radius` of its own, outside read through the edge
// rule. The time per pixel grows linearly with the radius; a radius below 1 changes nothing.
FxImage morphologyMaximum(const FxImage& image, double radius);
FxImage morphologyMinimum(const FxImage& image, double radius);

// How many pixels beyond a pixel the disc of that radius reaches: the whole part of the radius
// as computed (0 below 1).
int morphologyReach(double radius);

}  // namespace lumatel
