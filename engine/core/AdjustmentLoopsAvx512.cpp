// The adjustment pixel loops for processors with AVX-512: sixteen lanes. Every header is
// included before the target switch, so that only this file's own functions are built for
// AVX-512; no fused multiply-add is enabled, so the bytes equal the baseline's.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/core/AdjustmentLoops.h"
#include "engine/core/AdjustmentTerms.h"
#include "engine/core/BlendMode.h"
#include "engine/core/RGBf.h"

#ifdef LUMATEL_HAVE_AVX512_ADJUSTMENTS
#pragma GCC target("avx512f")
#define LUMATEL_KERNEL_LANES 16
#define LUMATEL_ADJUSTMENT_LOOPS kAvx512PixelLoops
#define LUMATEL_ADJUSTMENT_LOOPS_LEVEL simd::Level::avx512
#include "engine/core/AdjustmentLoopBodies.h"
#endif
