// What the New Picture sheet hands the model on Create, worked out from what was typed and
// chosen. Nothing here fails: every input gives a picture the model can make and store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/OmbrelColor.h"

namespace lumatel {

// A typed width or height as a whole number: the fraction dropped (toward zero). Values no
// side can have never reach the conversion: not a number and minus infinity give 1, plus
// infinity and anything from the largest side up give the largest side (30000).
std::int64_t wholeSide(double typed);

// The resolution passed on: a finite value above 0 as typed, anything else 72, what the
// picture readers take for a missing resolution (a picture at 0, a negative or a non-finite
// resolution could be neither saved nor exported).
double pictureResolution(double typed);

// The background choice: 0 white, 1 black, 2 none (transparent), anything else `secondary`.
std::optional<OmbrelColor> backgroundChoice(int choice, const OmbrelColor& secondary);

// The typed name, or "Untitled" when it is empty (blanks count as a name).
std::string pictureName(const std::string& typed);

}  // namespace lumatel
