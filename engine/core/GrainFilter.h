// The engine's own grain filter ("Add Noise / Film Grain"): seeded noise added to colour,
// repeatable for pictures of the same size.
#pragma once

#include "engine/core/RGBABuffer.h"

namespace lumatel {

// A new buffer with grain of `amount` percent of full scale: one offset a pixel for all three
// colours when mono is 0.5 or more, three independent offsets otherwise. Transparent pixels
// draw no numbers and stay as they are; alpha never changes and no colour byte exceeds it.
RGBABuffer addGrain(const RGBABuffer& buffer, double amount, double mono);

}  // namespace lumatel
