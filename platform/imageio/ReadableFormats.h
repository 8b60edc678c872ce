// The file extensions of the pictures this layer opens on this system: the formats it tells
// apart that Qt's image plugins read (JPEG, PNG, TIFF, GIF, BMP) and libheif decodes (HEIC,
// HEIF, AVIF).
#pragma once

#include <string>
#include <vector>

namespace lumatel::imageio {

// Lower case, without a dot, each once; the same list for the life of the process.
const std::vector<std::string>& readablePictureExtensions();

}  // namespace lumatel::imageio
