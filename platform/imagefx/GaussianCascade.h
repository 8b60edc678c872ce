// The box cascade that stands in for the Gaussian beyond kDirectGaussianSigmaLimit, one set of
// kernels per instruction set, chosen once per process; every set gives the same bytes.
// Internal to the image filters.
#pragma once

#include <array>
#include <vector>

#include "platform/imagefx/FxRaster.h"
#include "platform/imagefx/GaussianBlur.h"
#include "platform/imagefx/InstructionSets.h"

namespace lumatel::cascade {

using Radii = std::array<int, kCascadeBoxes>;

// The radii's sum from box k on: how far a line's values reach past its output before box k.
inline int reachFrom(const Radii& radii, int k) {
  int reach = 0;
  for (int j = k; j < kCascadeBoxes; ++j) reach += radii[j];
  return reach;
}

struct Kernels {
  simd::Level level;
  const char* name() const { return simd::name(level); }
  // The cascade of the radii over 8-bit planes and over RGBA8, into `out`'s extent.
  void (*grey)(const FxPlane& in, FxRaster& out, const Radii& radii);
  void (*rgba)(const FxPlane& in, FxRaster& out, const Radii& radii);
};

// Four lanes of SSE2 on x86-64 (plain vectors elsewhere), and AVX2's eight.
extern const Kernels kBaselineKernels;
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LUMATEL_HAVE_AVX2_CASCADE 1
extern const Kernels kAvx2Kernels;
#endif

// Every set this processor runs, slowest first.
std::vector<const Kernels*> availableKernels();
// The set the blurs use: the fastest within simd::allowed(), unless one was forced.
const Kernels& kernels();
// Makes the blurs use `set` (nothing: the usual choice again), so that tests can run every set
// this processor runs. Not for use while blurs run.
void forceKernels(const Kernels* set);

}  // namespace lumatel::cascade
