// The test photos of the vision tests, decoded into platform images.
#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Image.h"

namespace lumatel::testing {

// The photo photos/<name> of the shared test data, scaled by `scale` with high-quality
// interpolation; nothing when the data is absent.
std::optional<Image> testPhoto(const std::string& name, double scale = 1.0);

}  // namespace lumatel::testing
