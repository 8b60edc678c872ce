// The box cascade for processors with AVX2. Every header is included before the target switch,
// so that only this file's own functions are built for AVX2; the sums are whole numbers and
// the scaling multiplies and adds without fusing, so the bytes equal the baseline's.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/FxKernels.h"
#include "platform/imagefx/FxRaster.h"
#include "platform/imagefx/GaussianCascade.h"

#ifdef LUMATEL_HAVE_AVX2_CASCADE
#pragma GCC target("avx2")
#define LUMATEL_CASCADE_TABLE kAvx2Kernels
#define LUMATEL_CASCADE_LEVEL simd::Level::avx2
#include "platform/imagefx/GaussianCascadeLoops.h"
#endif
