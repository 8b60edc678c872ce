// The box cascade every processor runs: SSE2's lanes on x86-64.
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

// Each including source compiles its own private copy of the loops, so the table, which has
// external linkage, needs a name of its own or the two definitions would clash when linked.
#define LUMATEL_CASCADE_TABLE kBaselineKernels
#define LUMATEL_CASCADE_LEVEL simd::Level::baseline
#include "platform/imagefx/GaussianCascadeLoops.h"
