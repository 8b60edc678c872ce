// The deterministic identifier of a text: the same text gives the same UUID in every run and
// on every machine, so built-in brushes and palettes keep their identifiers across launches.
#pragma once

#include <string_view>

#include "platform/foundation/Uuid.h"

namespace lumatel {

// Two 64-bit hashes of the text's UTF-8 bytes (FNV-1a, and an FNV variant from the swapped
// offset basis), laid out little-endian, with the version-4 and variant bits set.
Uuid stableID(std::string_view text);

}  // namespace lumatel
