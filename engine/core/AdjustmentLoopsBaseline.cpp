// The adjustment pixel loops every processor runs: four lanes (SSE2 on x86-64).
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

#define LUMATEL_KERNEL_LANES 4
#define LUMATEL_ADJUSTMENT_LOOPS kBaselinePixelLoops
#define LUMATEL_ADJUSTMENT_LOOPS_LEVEL simd::Level::baseline
#include "engine/core/AdjustmentLoopBodies.h"
