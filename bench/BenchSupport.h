// Shared inputs of the benchmarks.
#pragma once

#include <cstdint>

#include "engine/core/RGBABuffer.h"

namespace lumatel::bench {

inline constexpr int kPhotoWidth = 6000;
inline constexpr int kPhotoHeight = 4000;

// A deterministic photo-like picture: smooth gradients with fine noise, opaque, so that
// nothing is trivially empty or uniform.
RGBABuffer photoLikePicture(int width = kPhotoWidth, int height = kPhotoHeight,
                            std::uint64_t seed = 1);

}  // namespace lumatel::bench
