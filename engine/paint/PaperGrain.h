// The paper texture of textured brushes: a fixed, seamlessly tiling 256 x 256 field of values
// in 0 ... 1, the same in every run.
#pragma once

#include <array>

namespace lumatel::PaperGrain {

inline constexpr int size = 256;

using Texels = std::array<float, size * size>;

// Row-major (y * 256 + x). Built on first use, safe when several threads make that first use,
// and read-only afterwards.
const Texels& values();

}  // namespace lumatel::PaperGrain
