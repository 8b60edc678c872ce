/*
 * Does the per-pixel arithmetic on float strips whose colours are premultiplied by alpha, while
 * the byte tiles it reads hold four interleaved bytes per pixel. For a layer's own content the
 * compositor first fills the strip, then puts the effect beneath it, then applies the mask, so the
 * mask hides the effect too. An adjustment instead changes a strip that is already filled. In
 * normal mode it runs in one pass; other modes take three passes that hand their values on through
 * the caller's scratch memory.
 */
#include "engine/document/RenderStrips.h"

#include <algorithm>
#include <cstring>

#include "engine/core/BlendLanes.h"

namespace lumatel::renderstrips {
namespace {

// Pointers into a strip that the caller owns. The planes lie kStripPixels apart however few pixels
// are in use, so a short strip has a gap after each plane's values.
struct Planes {
  float* r;
  float* g;
  float* b;
  float* a;
};

Planes planes(float* strip) {
  return {strip, strip + kStripPixels, strip + 2 * kStripPixels, strip + 3 * kStripPixels};
}

// The weight of the adjustment at one pixel, or 0 where the pixel is left alone.
template <bool Masked>
float weightAt(float alpha, float opacity, const std::uint8_t* mask, int p) {
  // Keeps the later division by alpha away from zero and tiny values.
  if (alpha <= 0.0001f) return 0;
  if constexpr (Masked) {
    // The mask's alpha hides: at opacity 0.5 a mask alpha of 51 leaves 204 ÷ 255 = 0.8 visible, so
    // the weight is 0.4.
    const float w = opacity * static_cast<float>(255 - mask[p * 4 + 3]) / 255.0f;
    return w > 0 ? w : 0.0f;
  }
  return opacity;
}

// The straight colour, at most 1. Dividing by an alpha of exactly 1 changes nothing, so opaque
// pixels, the common case, skip the divisions.
inline float straightOf(float c, float a, bool opaque) {
  // A premultiplied colour can exceed its alpha: 0.6 at alpha 0.5 would give 1.2 and is held to 1.
  return std::min(opaque ? c : c / a, 1.0f);
}

// Normal mode: every step of a pixel in one pass.
template <class Kernel, bool Masked>
void adjustNormal(Planes s, const Kernel& kernel, float opacity, const std::uint8_t* mask,
                  int count) {
  for (int p = 0; p < count; ++p) {
    const float a = s.a[p];
    const float w = weightAt<Masked>(a, opacity, mask, p);
    // Skipped rather than mixed at weight 0, because dividing by alpha, capping and multiplying
    // back could alter the stored value.
    if (!(w > 0)) continue;
    const bool opaque = a == 1.0f;
    const float cr = straightOf(s.r[p], a, opaque);
    const float cg = straightOf(s.g[p], a, opaque);
    const float cb = straightOf(s.b[p], a, opaque);
    float ar = cr, ag = cg, ab = cb;
    kernel(ar, ag, ab);
    // Straight 0.4 adjusted to 0.8 at weight 0.5 gives 0.6, stored as 0.3 at alpha 0.5.
    s.r[p] = (cr + (ar - cr) * w) * a;
    s.g[p] = (cg + (ag - cg) * w) * a;
    s.b[p] = (cb + (ab - cb) * w) * a;
  }
}

// Other modes in three passes, so that neither the kernel nor the mode is chosen per pixel:
// the straight and adjusted colours and the weights, then the mode's mix, then the result.
template <class Kernel, bool Masked>
void adjustedColours(Planes s, const Kernel& kernel, float opacity, const std::uint8_t* mask,
                     int count, AdjustScratch& scratch) {
  float* c = scratch.straight;
  float* x = scratch.adjusted;
  for (int p = 0; p < count; ++p) {
    const float a = s.a[p];
    const float w = weightAt<Masked>(a, opacity, mask, p);
    // Kept so that the last pass skips the same pixels without reading the mask again.
    scratch.weight[p] = w;
    if (!(w > 0)) {
      // Finite values for the mix pass; the pixel keeps its own.
      for (int k = 0; k < 3; ++k) c[k * kStripPixels + p] = x[k * kStripPixels + p] = 0;
      continue;
    }
    const bool opaque = a == 1.0f;
    float cr = straightOf(s.r[p], a, opaque);
    float cg = straightOf(s.g[p], a, opaque);
    float cb = straightOf(s.b[p], a, opaque);
    // Saved before the kernel runs, since it changes its arguments in place.
    c[p] = cr;
    c[kStripPixels + p] = cg;
    c[2 * kStripPixels + p] = cb;
    kernel(cr, cg, cb);
    x[p] = cr;
    x[kStripPixels + p] = cg;
    x[2 * kStripPixels + p] = cb;
  }
}

// The unadjusted colour is the backdrop and the adjusted one the source; the mix replaces the
// adjusted colour in the scratch. Pixels of weight 0 are mixed as well, which is why the first
// pass fills them in.
template <BlendMode M>
void mixAdjusted(AdjustScratch& scratch, int count) {
  using blendlanes::Color;
  float* c = scratch.straight;
  float* x = scratch.adjusted;
  for (int p = 0; p < count; ++p) {
    const Color<float> backdrop{c[p], c[kStripPixels + p], c[2 * kStripPixels + p]};
    const Color<float> source{x[p], x[kStripPixels + p], x[2 * kStripPixels + p]};
    const Color<float> mixed = blendlanes::mix<M>(backdrop, source);
    x[p] = mixed.r;
    x[kStripPixels + p] = mixed.g;
    x[2 * kStripPixels + p] = mixed.b;
  }
}

// Takes alpha from the strip itself, which the earlier passes leave untouched, and mixes by the
// stored weight as the normal pass does.
void storeAdjusted(Planes s, const AdjustScratch& scratch, int count) {
  const float* c = scratch.straight;
  const float* x = scratch.adjusted;
  float* channels[3] = {s.r, s.g, s.b};
  for (int p = 0; p < count; ++p) {
    const float w = scratch.weight[p];
    if (!(w > 0)) continue;
    const float a = s.a[p];
    for (int k = 0; k < 3; ++k) {
      const float straight = c[k * kStripPixels + p];
      channels[k][p] = (straight + (x[k * kStripPixels + p] - straight) * w) * a;
    }
  }
}

}  // namespace

void clear(float* strip, int count) {
  for (int plane = 0; plane < 4; ++plane) {
    // One call per plane, since the first `count` pixels are not contiguous across planes.
    std::memset(strip + plane * kStripPixels, 0, static_cast<std::size_t>(count) * sizeof(float));
  }
}

void overlayContent(float* strip, const std::uint8_t* bytes, int count, float fill,
                    const PlanOverlay& overlay) {
  const Planes s = planes(strip);
  const float colour[3] = {overlay.r, overlay.g, overlay.b};
  float* channels[3] = {s.r, s.g, s.b};
  for (int p = 0; p < count; ++p) {
    const std::uint8_t* px = bytes + p * 4;
    // Colour bytes under alpha 0 are ignored, whatever they hold.
    if (px[3] == 0) {
      s.r[p] = s.g[p] = s.b[p] = s.a[p] = 0;
      continue;
    }
    const float a = static_cast<float>(px[3]) / 255.0f;
    for (int k = 0; k < 3; ++k) {
      const float own = static_cast<float>(px[k]) / 255.0f;
      // The bytes are already premultiplied, so the overlay colour is multiplied by alpha to
      // match. With alpha 1, own 0.2, colour 0.6, opacity 0.5 and fill 0.5 the result is (0.4 ×
      // 0.5 + 0.2) × 0.5 = 0.2.
      channels[k][p] = ((a * colour[k] - own) * overlay.opacity + own) * fill;
    }
    s.a[p] = a * fill;
  }
}

void addUnder(float* strip, const std::uint8_t* effect, int count) {
  const Planes s = planes(strip);
  for (int p = 0; p < count; ++p) {
    const std::uint8_t* e = effect + p * 4;
    if (e[3] == 0) continue;
    // Read before alpha is raised below, so all four values use the same share: at alpha 0.75 an
    // opaque effect adds a quarter of itself and alpha reaches 1.
    const float uncovered = 1 - s.a[p];
    s.r[p] += static_cast<float>(e[0]) / 255.0f * uncovered;
    s.g[p] += static_cast<float>(e[1]) / 255.0f * uncovered;
    s.b[p] += static_cast<float>(e[2]) / 255.0f * uncovered;
    s.a[p] += static_cast<float>(e[3]) / 255.0f * uncovered;
  }
}

void applyMask(float* strip, const std::uint8_t* mask, int count) {
  const Planes s = planes(strip);
  for (int p = 0; p < count; ++p) {
    const std::uint8_t m = mask[p * 4 + 3];
    if (m == 0) continue;
    // A mask alpha of 51 keeps 0.8 of colour and alpha alike, so the pixel stays premultiplied.
    const float visible = static_cast<float>(255 - m) / 255.0f;
    s.r[p] *= visible;
    s.g[p] *= visible;
    s.b[p] *= visible;
    s.a[p] *= visible;
  }
}

void adjust(float* strip, const AdjustmentProgram& program, float opacity, BlendMode mode,
            const std::uint8_t* mask, int count, AdjustScratch& scratch) {
  // Written so that a NaN opacity also leaves the strip alone.
  if (!(opacity > 0)) return;
  const Planes s = planes(strip);
  // The lambda is instantiated for the kernel's own type, so kernel, mask and mode are chosen once
  // per strip instead of per pixel.
  program.withKernel([&](const auto& kernel) {
    if (mode == BlendMode::normal) {
      if (mask)
        return adjustNormal<std::decay_t<decltype(kernel)>, true>(s, kernel, opacity, mask, count);
      return adjustNormal<std::decay_t<decltype(kernel)>, false>(s, kernel, opacity, mask, count);
    }
    if (mask) {
      adjustedColours<std::decay_t<decltype(kernel)>, true>(s, kernel, opacity, mask, count,
                                                            scratch);
    } else {
      adjustedColours<std::decay_t<decltype(kernel)>, false>(s, kernel, opacity, mask, count,
                                                             scratch);
    }
    // Must run between the passes around it: it reads the colours the first one saved and leaves
    // the mix that the store reads.
    blendlanes::withMode(mode, [&](auto m) { mixAdjusted<decltype(m)::value>(scratch, count); });
    storeAdjusted(s, scratch, count);
  });
}

}  // namespace lumatel::renderstrips
