// The flood-fill settings of the paint bucket: how far a pixel may differ from the seed, whether
// the region must touch the seed, what is sampled and how far the region grows. Stored by field
// name, every key required.
#pragma once

#include <cstdint>

#include "platform/foundation/Json.h"

namespace lumatel {

struct FillOptions {
  // The largest difference per premultiplied byte (alpha included) still counted as the seed's
  // colour, used limited to 0 ... 255; 0 or less means an exact match.
  std::int64_t tolerance = 32;
  // Only the 4-connected region around the seed; otherwise every matching pixel.
  bool contiguous = true;
  // Compare against the composite of all layers instead of the active layer alone.
  bool sampleAllLayers = false;
  // One-pixel growth passes applied to the region, at most 4; 0 or less: none.
  std::int64_t expand = 1;

  Json toJson() const;
  // Throws JsonDecodeError for a missing or mistyped key.
  static FillOptions fromJson(const Json& json);

  friend bool operator==(const FillOptions&, const FillOptions&) = default;
};

}  // namespace lumatel
