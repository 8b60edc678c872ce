// The tile compositor's pixel loops, one set per instruction set, chosen once per process.
// Internal to the pixel core and the layered document's renderer, which draws with them.
//
// The loops work on planar strips of an accumulator: kStripPixels consecutive tile pixels,
// stored as four planes (red, green, blue, alpha) of kStripPixels floats each, small enough to
// stay in the first-level cache while every layer of a stack is drawn onto them. Counts are
// multiples of the tile width.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/BlendMode.h"
#include "engine/core/CompositeInput.h"
#include "platform/imagefx/InstructionSets.h"
#include "engine/core/Tile.h"

namespace lumatel::compositor {

inline constexpr int kStripRows = 4;
inline constexpr int kStripPixels = kStripRows * kTileSize;
inline constexpr int kStripFloats = 4 * kStripPixels;

struct Kernels {
  simd::Level level;
  const char* name() const { return simd::name(level); }
  // acc = every byte of `count` source pixels × k.
  void (*copyBytes)(float* acc, const std::uint8_t* source, int count, float k);
  // The source pixels × k, tinted when a tint is given, composited onto acc.
  void (*blendBytes)(float* acc, const std::uint8_t* source, int count, float k, BlendMode mode,
                     bool atop, const Tint* tint);
  // Several sources in normal mode composited over acc in turn, source l with k[l]; every k
  // but a copied first one must suit (suitsNormalRun). With fromEmpty the first source is
  // copied as copyBytes does, whatever acc holds.
  void (*normalOverRun)(float* acc, const std::uint8_t* const* sources, const float* k, int layers,
                        int count, bool fromEmpty);
  // The same with source l taken as (byte × k[l]) × o[l]: a layer whose content is scaled by
  // one factor and then composited at an opacity. Every k[l] × o[l] must suit as k does.
  void (*normalOverRunScaled)(float* acc, const std::uint8_t* const* sources, const float* k,
                              const float* o, int layers, int count, bool fromEmpty);
  // normalOverRun followed by store: the strip's pixels written as bytes to rows of `out`
  // that lie `stride` bytes apart (256 pixels each), acc serving as working memory.
  void (*normalOverRunStored)(std::uint8_t* out, std::size_t stride, float* acc,
                              const std::uint8_t* const* sources, const float* k, int layers,
                              int count, bool fromEmpty);
  // acc = every value of the planar source × o.
  void (*copyPlanes)(float* acc, const float* source, int count, float o);
  // The planar source × o composited over acc, or atop it.
  void (*blendPlanes)(float* acc, const float* source, int count, float o, BlendMode mode,
                      bool atop);
  // acc converted to bytes, each colour byte lowered to its alpha byte where it exceeds it.
  void (*store)(std::uint8_t* out, const float* acc, int count);
  // Byte pixels copied with each colour byte lowered to its alpha byte where it exceeds it:
  // what a lone input at opacity 1 without tint comes out as, since byte × (1 ÷ 255) converts
  // back to the same byte.
  void (*storeCapped)(std::uint8_t* out, const std::uint8_t* source, int count);
};

// True for the k a source of normalOverRun may have: a finite number above 0.
inline bool suitsNormalRun(float k) { return k > 0.0f && k - k == 0.0f; }
// True for the k and o a source of normalOverRunScaled may have.
inline bool suitsScaledRun(float k, float o) {
  return suitsNormalRun(k) && suitsNormalRun(o) && k * o > 0.0f;
}

// Four lanes: SSE2 on x86-64, plain vectors elsewhere.
extern const Kernels kBaselineKernels;
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LUMATEL_HAVE_SSE4_KERNELS 1
#define LUMATEL_HAVE_AVX2_KERNELS 1
#define LUMATEL_HAVE_AVX512_KERNELS 1
// Four lanes with SSE4.1's byte shuffles, for processors without AVX2.
extern const Kernels kSse4Kernels;
// Eight lanes, for processors with AVX2.
extern const Kernels kAvx2Kernels;
// Sixteen lanes, for processors with AVX-512.
extern const Kernels kAvx512Kernels;
#endif

// The fastest set this processor runs within simd::allowed().
const Kernels& kernels();
// Every set this processor runs, slowest first; all of them give the same bytes.
std::vector<const Kernels*> availableKernels();

}  // namespace lumatel::compositor
