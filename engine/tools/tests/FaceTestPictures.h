// Pictures and face records shared by the face tool tests.
#pragma once

#include <optional>
#include <string>

#include "engine/core/RGBABuffer.h"

namespace lumatel::testing {

// The photo photos/<name> of the shared test data, scaled by `scale` with high-quality
// interpolation; nothing when the data is absent.
std::optional<RGBABuffer> facePhoto(const std::string& name, double scale = 1.0);

}  // namespace lumatel::testing
