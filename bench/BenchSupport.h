// Shared inputs of the benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/RGBABuffer.h"
#include "engine/core/TileSet.h"

namespace lumatel::bench {

inline constexpr int kPhotoWidth = 6000;
inline constexpr int kPhotoHeight = 4000;

// A deterministic photo-like picture: smooth gradients with fine noise, opaque, so that
// nothing is trivially empty or uniform.
RGBABuffer photoLikePicture(int width = kPhotoWidth, int height = kPhotoHeight,
                            std::uint64_t seed = 1);

// Makes the one Qt application object that fonts (text layers) need, on the offscreen platform
// unless another is set; the benchmarks' main makes none.
void ensureGuiApplication();

inline constexpr int kSemiTransparentLayers = 20;

// Twenty different full layers of kPhotoWidth x kPhotoHeight: the photo-like picture shifted,
// its channels rotated and its alpha varied per layer (96...223, from pixel to pixel),
// premultiplied, so that every layer is really blended. Made once.
const std::vector<TileSet>& semiTransparentLayers();

}  // namespace lumatel::bench
