/*
 * Runs each available kernel set next to a plain per-pixel reference and requires the same bits,
 * so a faster set may not change a picture. Sources are interleaved RGBA bytes; accumulators are
 * planar floats, with channel c of pixel p at c * kStripPixels + p. Both come from fixed seeds,
 * and got and expected start as copies of one accumulator before the kernel and the reference each
 * update their own. Bytes are scaled by k, which is opacity / 255, and Compositor::blendPixel
 * defines the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/BlendFormulas.h"
#include "engine/core/CompositorKernels.h"
#include "engine/core/FloatToByte.h"
#include "engine/core/SeededRandom.h"

namespace lumatel::compositor {
namespace {

// The tests draw a full strip, yet plane offsets use kStripPixels: the planes stay that far apart
// even when a kernel is given a smaller count.
constexpr int kCount = kStripPixels;

// Equal bits, or both not a number (a NaN's payload may depend on operand order).
bool sameValue(float a, float b) {
  // Comparing bits is stricter than ==, since it also tells 0.0 from -0.0.
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

// Byte pixels of every kind the kernels meet: well-formed, colour above alpha, alpha 0 with
// colour, fully transparent and opaque.
std::vector<std::uint8_t> sourceBytes(std::uint64_t seed) {
  SeededRandom random(seed);
  std::vector<std::uint8_t> bytes(kCount * 4);
  for (int p = 0; p < kCount; ++p) {
    const std::uint64_t r = random.next();
    // Alpha comes from the top byte of the random number and the colours from the lowest three, so
    // one draw fills a pixel. The 255 rule runs after the 0 rule and wins where both apply, as at
    // p = 0 and p = 77.
    std::uint8_t a = static_cast<std::uint8_t>(r >> 56);
    if (p % 7 == 0) a = 0;
    if (p % 11 == 0) a = 255;
    for (int c = 0; c < 3; ++c) {
      const int byte = static_cast<int>((r >> (8 * c)) & 0xFF);
      // byte * a / 255 cannot exceed a, which makes the pixel well-formed; each fifth pixel keeps
      // its raw colour instead. Pixel 35 is a multiple of 5 and 7, so it has colour under alpha 0.
      bytes[p * 4 + c] = static_cast<std::uint8_t>(p % 5 == 0 ? byte : byte * a / 255);
    }
    bytes[p * 4 + 3] = a;
  }
  return bytes;
}

// A planar accumulator strip with empty, partial, opaque and slightly malformed pixels.
std::vector<float> accumulator(std::uint64_t seed) {
  SeededRandom random(seed);
  std::vector<float> planes(kStripFloats);
  for (int p = 0; p < kCount; ++p) {
    float a = static_cast<float>(random.unit());
    if (p % 6 == 0) a = 0;
    // Comes after the rule for 0, so pixels such as 0 and 18 end up opaque, not empty.
    if (p % 9 == 0) a = 1;
    for (int c = 0; c < 3; ++c) {
      // Each thirteenth pixel may have a straight colour up to 1.5, which puts its premultiplied
      // colour above its alpha.
      const float straight = static_cast<float>(random.unit()) * (p % 13 == 0 ? 1.5f : 1.0f);
      planes[c * kStripPixels + p] = straight * a;
    }
    planes[3 * kStripPixels + p] = a;
  }
  return planes;
}

void expectSamePlanes(const std::vector<float>& got, const std::vector<float>& expected,
                      const std::string& what) {
  for (int i = 0; i < kStripFloats; ++i) {
    // A fatal assertion in a helper ends only the helper: the first differing value is reported
    // and the caller goes on with its next combination.
    ASSERT_TRUE(sameValue(got[i], expected[i]))
        << what << ": plane " << i / kStripPixels << " pixel " << i % kStripPixels << " is "
        << got[i] << ", expected " << expected[i];
  }
}

// The per-pixel definition the kernels must reproduce bit for bit.
void referenceBlendBytes(std::vector<float>& planes, const std::vector<std::uint8_t>& bytes,
                         float k, BlendMode mode, bool atop, const std::optional<Tint>& tint) {
  for (int p = 0; p < kCount; ++p) {
    if (bytes[p * 4 + 3] == 0) continue;
    float s[4];
    // The factor scales alpha along with the colours, so opacity is already included before
    // tinting and blending.
    for (int c = 0; c < 4; ++c) s[c] = bytes[p * 4 + c] * k;
    if (tint) {
      const float colour[3] = {tint->red, tint->green, tint->blue};
      // Moves the colour towards the tint by its strength, with the tint multiplied by the pixel's
      // alpha so that the result stays premultiplied. At alpha 1, red 0.4 with tint red 0.95 and
      // strength 0.75 becomes 0.4 + 0.75 * 0.55 = 0.8125; alpha itself is untouched.
      for (int c = 0; c < 3; ++c) s[c] = s[c] + tint->strength * (s[3] * colour[c] - s[c]);
    }
    float acc[4];
    for (int c = 0; c < 4; ++c) acc[c] = planes[c * kStripPixels + p];
    Compositor::blendPixel(acc, s[0], s[1], s[2], s[3], mode, atop);
    for (int c = 0; c < 4; ++c) planes[c * kStripPixels + p] = acc[c];
  }
}

TEST(CompositorKernelsTest, EverySetBlendsBytesAsThePixelFormulas) {
  const std::vector<std::uint8_t> bytes = sourceBytes(3);
  const std::optional<Tint> tints[] = {std::nullopt, Tint{0.95f, 0.2f, 0.25f, 0.75f}};
  for (const Kernels* kernels : availableKernels()) {
    for (BlendMode mode : allCases<BlendMode>()) {
      for (bool atop : {false, true}) {
        for (const std::optional<Tint>& tint : tints) {
          for (float opacity : {1.0f, 0.37f}) {
            std::vector<float> got = accumulator(5), expected = got;
            const float k = opacity / 255.0f;
            // A null tint pointer selects the untinted path, matching the empty optional given to
            // the reference.
            kernels->blendBytes(got.data(), bytes.data(), kCount, k, mode, atop,
                                tint ? &*tint : nullptr);
            referenceBlendBytes(expected, bytes, k, mode, atop, tint);
            expectSamePlanes(got, expected,
                             std::string(kernels->name()) + " " + std::string(rawValue(mode)) +
                                 (atop ? " atop" : " over") + (tint ? " tinted" : "") + " at " +
                                 std::to_string(opacity));
          }
        }
      }
    }
  }
}

TEST(CompositorKernelsTest, EverySetDrawsNormalRunsAsThePixelFormulas) {
  std::vector<std::vector<std::uint8_t>> sources;
  std::vector<const std::uint8_t*> pointers;
  for (int l = 0; l < 12; ++l) sources.push_back(sourceBytes(20 + l));
  // These pointers borrow the buffers inside sources, which must stay alive and unchanged while
  // the kernels read them.
  for (const auto& source : sources) pointers.push_back(source.data());
  // One factor per layer, most written as opacity / 255; 3e-3 and 2e-3 are opacities of 0.765 and
  // 0.51.
  const float k[] = {0.9f / 255.0f, 1.0f / 255.0f, 0.25f / 255.0f, 3e-3f,
                     1.0f / 255.0f, 1.0f / 255.0f, 0.5f / 255.0f,  0.7f / 255.0f,
                     1.0f / 255.0f, 2e-3f,         1.0f / 255.0f,  0.8f / 255.0f};
  for (const Kernels* kernels : availableKernels()) {
    for (bool fromEmpty : {false, true}) {
      // One pass, one full pass, and passes with a remainder.
      for (int layers : {1, 5, 12}) {
        // The accumulator holds old content even when fromEmpty is set, so a kernel that reads it
        // instead of overwriting it is caught.
        std::vector<float> got = accumulator(31), expected = got;
        kernels->normalOverRun(got.data(), pointers.data(), k, layers, kCount, fromEmpty);
        int first = 0;
        if (fromEmpty) {
          // The first layer is copied, not blended, so colour under alpha 0 is carried into the
          // planes here, whereas the reference blend skips such pixels.
          for (int p = 0; p < kCount; ++p) {
            for (int c = 0; c < 4; ++c) {
              expected[c * kStripPixels + p] = sources[0][p * 4 + c] * k[0];
            }
          }
          first = 1;
        }
        for (int l = first; l < layers; ++l) {
          referenceBlendBytes(expected, sources[l], k[l], BlendMode::normal, false, std::nullopt);
        }
        expectSamePlanes(got, expected,
                         std::string(kernels->name()) + " normal run of " + std::to_string(layers) +
                             (fromEmpty ? " from empty" : ""));

        // Drawn and stored in one go: the bytes store gives for those planes, on rows of the
        // tile's width and of a wider picture.
        for (std::size_t stride : {kTileRowBytes, kTileRowBytes * 3 + 8}) {
          // The fill value 7 in both buffers shows any write outside the tile's own columns,
          // because the gap between rows must still be 7 afterwards.
          std::vector<std::uint8_t> stored(stride * kStripRows, 7), want = stored;
          // Starts from the same seed as got, so the planes computed above give the expected
          // bytes; what is left in working is not compared.
          std::vector<float> working = accumulator(31);
          kernels->normalOverRunStored(stored.data(), stride, working.data(), pointers.data(), k,
                                       layers, kCount, fromEmpty);
          for (int row = 0; row < kStripRows; ++row) {
            std::vector<std::uint8_t> bytes(kTileRowBytes);
            std::vector<float> planes(kStripFloats);
            for (int c = 0; c < 4; ++c) {
              // Gathers one row: its pixels start at row * kTileSize in each plane and move to the
              // front of that plane, where store reads them when called with a count of one row.
              std::copy_n(expected.begin() + c * kStripPixels + row * kTileSize, kTileSize,
                          planes.begin() + c * kStripPixels);
            }
            kernels->store(bytes.data(), planes.data(), kTileSize);
            std::copy(bytes.begin(), bytes.end(), want.begin() + row * stride);
          }
          ASSERT_EQ(stored, want) << kernels->name() << " stored run of " << layers
                                  << (fromEmpty ? " from empty" : "") << ", stride " << stride;
        }
      }
    }
  }
}

TEST(CompositorKernelsTest, EverySetDrawsScaledNormalRunsAsContentAtAnOpacity) {
  std::vector<std::vector<std::uint8_t>> sources;
  std::vector<const std::uint8_t*> pointers;
  for (int l = 0; l < 4; ++l) sources.push_back(sourceBytes(40 + l));
  for (const auto& source : sources) pointers.push_back(source.data());
  const float k[] = {1.0f / 255.0f, 0.3f / 255.0f, 1.0f / 255.0f, 0.77f / 255.0f};
  const float o[] = {0.6f, 1.0f, 0.35f, 0.9f};
  for (const Kernels* kernels : availableKernels()) {
    for (bool fromEmpty : {false, true}) {
      std::vector<float> got = accumulator(43), expected = got;
      kernels->normalOverRunScaled(got.data(), pointers.data(), k, o, 4, kCount, fromEmpty);
      for (int l = 0; l < 4; ++l) {
        for (int p = 0; p < kCount; ++p) {
          float s[4];
          // Evaluated from left to right as (byte * k) * o. Folding k * o into one factor first
          // could round differently and break the bit comparison.
          for (int c = 0; c < 4; ++c) s[c] = sources[l][p * 4 + c] * k[l] * o[l];
          // As in the unscaled run, the bottom layer replaces the old planes when starting from
          // empty, and the remaining layers are blended over it.
          if (l == 0 && fromEmpty) {
            for (int c = 0; c < 4; ++c) expected[c * kStripPixels + p] = s[c];
            continue;
          }
          float acc[4];
          for (int c = 0; c < 4; ++c) acc[c] = expected[c * kStripPixels + p];
          Compositor::blendPixel(acc, s[0], s[1], s[2], s[3], BlendMode::normal, false);
          for (int c = 0; c < 4; ++c) expected[c * kStripPixels + p] = acc[c];
        }
      }
      expectSamePlanes(
          got, expected,
          std::string(kernels->name()) + " scaled run" + (fromEmpty ? " from empty" : ""));
    }
  }
}

TEST(CompositorKernelsTest, EverySetCopiesFoldsAndStoresAsThePixelFormulas) {
  const std::vector<std::uint8_t> bytes = sourceBytes(7);
  const std::vector<float> group = accumulator(11);
  for (const Kernels* kernels : availableKernels()) {
    const std::string name = kernels->name();
    const float k = 0.6f / 255.0f, o = 0.45f;

    // The expected values are not negative, so an element the kernel fails to write stays at -1
    // and is noticed.
    std::vector<float> copied(kStripFloats, -1.0f), expected(kStripFloats);
    kernels->copyBytes(copied.data(), bytes.data(), kCount, k);
    for (int p = 0; p < kCount; ++p) {
      for (int c = 0; c < 4; ++c) expected[c * kStripPixels + p] = bytes[p * 4 + c] * k;
    }
    expectSamePlanes(copied, expected, name + " copyBytes");

    // Reuses the planes filled by copyBytes, so this also shows that copyPlanes overwrites instead
    // of accumulating.
    kernels->copyPlanes(copied.data(), group.data(), kCount, o);
    for (int i = 0; i < kStripFloats; ++i) expected[i] = group[i] * o;
    expectSamePlanes(copied, expected, name + " copyPlanes");

    for (BlendMode mode : allCases<BlendMode>()) {
      for (bool atop : {false, true}) {
        std::vector<float> got = accumulator(13), want = got;
        // The group's alpha is scaled by o together with its colours, so the group acts as one
        // premultiplied layer at that opacity.
        kernels->blendPlanes(got.data(), group.data(), kCount, o, mode, atop);
        for (int p = 0; p < kCount; ++p) {
          float acc[4];
          for (int c = 0; c < 4; ++c) acc[c] = want[c * kStripPixels + p];
          Compositor::blendPixel(acc, group[p] * o, group[kStripPixels + p] * o,
                                 group[2 * kStripPixels + p] * o, group[3 * kStripPixels + p] * o,
                                 mode, atop);
          for (int c = 0; c < 4; ++c) want[c * kStripPixels + p] = acc[c];
        }
        expectSamePlanes(
            got, want,
            name + " blendPlanes " + std::string(rawValue(mode)) + (atop ? " atop" : " over"));
      }
    }

    std::vector<std::uint8_t> capped(kCount * 4);
    kernels->storeCapped(capped.data(), bytes.data(), kCount);
    for (int i = 0; i < kCount * 4; ++i) {
      // Finds the alpha byte of the pixel that byte i belongs to: for i = 9 it is index 11. Alpha
      // is compared with itself and so passes unchanged, while colour under alpha 0 becomes 0.
      const std::uint8_t alpha = bytes[(i / 4) * 4 + 3];
      ASSERT_EQ(capped[i], std::min(bytes[i], alpha)) << name << " storeCapped byte " << i;
    }

    // Values of every kind, not-a-number and infinities included, become bytes with colour
    // capped at alpha.
    std::vector<float> planes = accumulator(17);
    // Pixel 0 gets a not-a-number red, which stores as 0. Pixel 1 gets it in alpha, which becomes
    // 0 and forces its colours to 0 too. Pixel 2 has infinite red and alpha, both stored as 255,
    // and pixel 3 has a green of minus infinity, stored as 0.
    planes[0] = std::nanf("");
    planes[3 * kStripPixels + 1] = std::nanf("");
    planes[2] = INFINITY;
    planes[3 * kStripPixels + 2] = INFINITY;
    planes[kStripPixels + 3] = -INFINITY;
    std::vector<std::uint8_t> out(kCount * 4);
    kernels->store(out.data(), planes.data(), kCount);
    for (int p = 0; p < kCount; ++p) {
      const std::uint8_t a = floatToByte(planes[3 * kStripPixels + p]);
      ASSERT_EQ(out[p * 4 + 3], a) << name << " pixel " << p;
      for (int c = 0; c < 3; ++c) {
        const std::uint8_t colour = floatToByte(planes[c * kStripPixels + p]);
        // The cap is applied to the converted bytes, not to the floats, so not-a-number has
        // already become 0 and cannot upset the comparison.
        ASSERT_EQ(out[p * 4 + c], colour > a ? a : colour) << name << " pixel " << p;
      }
    }
  }
}

}  // namespace
}  // namespace lumatel::compositor
