/*
 * Builds small layer stacks from generated tiles, runs them through Compositor and compares the
 * bytes with hand-worked values or with referenceComposite, a slow model that handles one pixel at
 * a time. The model calls Compositor::blendPixel for its mixing, so agreement with it covers
 * grouping, opacity, skipping and rounding, while the mixing itself is checked against blendBytes
 * and worked colours. Comparisons with the model are exact, so the order of its float operations
 * is part of what is tested. Tiles are made by tileOf, wrapped into inputs by layer or clipped,
 * and composited by composite. Later tests do the same for whole canvases through flatten and
 * compositeImages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "engine/core/Compositor.h"
#include "engine/core/FloatToByte.h"
#include "engine/core/SeededRandom.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using PixelOf = std::function<RGBA8(int x, int y)>;

// Calls pixel once for each position, row by row from the top left. randomTile depends on that
// order, because its callback takes the next random number on each call.
TilePtr tileOf(const PixelOf& pixel) {
  auto tile = std::make_shared<Tile>();
  for (int y = 0; y < kTileSize; ++y) {
    for (int x = 0; x < kTileSize; ++x) {
      const RGBA8 p = pixel(x, y);
      std::memcpy(tile->row(y) + x * 4, p.data(), 4);
    }
  }
  return tile;
}

TilePtr solid(RGBA8 p) {
  return tileOf([p](int, int) { return p; });
}

// Opaque on the left half, transparent on the right.
TilePtr leftHalf(RGBA8 p) {
  return tileOf([p](int x, int) { return x < kTileSize / 2 ? p : RGBA8{0, 0, 0, 0}; });
}

// Random premultiplied pixels; malformed ones have colour above alpha.
TilePtr randomTile(std::uint64_t seed, bool malformed = false) {
  // The callback shares this one generator, so a seed fixes the whole tile and two calls with the
  // same arguments give equal pixels.
  SeededRandom random(seed);
  return tileOf([&](int x, int) {
    const std::uint64_t r = random.next();
    // Columns 0, 17, 34 and so on get alpha 0, which exercises the paths that skip transparent
    // pixels. Elsewhere alpha is the top byte of the draw and the colours are its low three bytes,
    // so they share no bits.
    const int a = x % 17 == 0 ? 0 : static_cast<int>(r >> 56);
    RGBA8 p{};
    for (int c = 0; c < 3; ++c) {
      const int byte = static_cast<int>((r >> (8 * c)) & 0xFF);
      // The integer division rounds down, which keeps a well-formed colour at or below its alpha:
      // byte 200 at alpha 100 gives 20000 / 255 = 78. A malformed pixel keeps its raw byte, even
      // where alpha is 0.
      p[c] = static_cast<std::uint8_t>(malformed ? byte : byte * a / 255);
    }
    p[3] = static_cast<std::uint8_t>(a);
    return p;
  });
}

// Wraps the tile in a list of one, so such an input has a tile position 0 and no other. A null
// tile still fills that position, which is how the tests express a layer with nothing at this
// place.
CompositeInput layer(TilePtr tile, float opacity = 1, BlendMode mode = BlendMode::normal,
                     bool clipping = false, bool visible = true, std::optional<Tint> tint = {}) {
  return {{std::move(tile)}, opacity, mode, clipping, visible, tint};
}

CompositeInput clipped(TilePtr tile, BlendMode mode = BlendMode::normal, float opacity = 1) {
  return layer(std::move(tile), opacity, mode, true);
}

Bytes composite(const std::vector<CompositeInput>& layers, int index = 0) {
  // The filler byte makes an output byte that the compositor fails to write show up in a
  // comparison, which matters most when the expected result is all zeros.
  Bytes out(kTileBytes, 0xEE);
  Compositor::compositeTile(index, layers, out.data());
  return out;
}

RGBA8 pixel(const Bytes& tile, int x, int y) {
  const std::uint8_t* p = tile.data() + (y * kTileSize + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::string text(const RGBA8& p) {
  std::ostringstream out;
  // The casts make the stream print numbers; a std::uint8_t would be written as a character.
  out << "(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ", " << int(p[3]) << ")";
  return out.str();
}

// The compositor's definition, written pixel by pixel over the per-pixel formulas.
Bytes referenceComposite(const std::vector<CompositeInput>& layers, int index) {
  // The tile is read last, so a hidden or fully transparent input is rejected without touching its
  // list. For the others, index must lie inside tiles. A NaN opacity fails the comparison and
  // counts as not drawable.
  const auto drawable = [&](const CompositeInput& input) {
    return input.visible && input.opacity > 0 && input.tiles[index] != nullptr;
  };
  // Draws one pixel of an input into px. Opacity and mode are parameters rather than read from the
  // input, because the base of a group enters its group at opacity 1 in normal mode whatever its
  // own settings are.
  const auto draw = [](float* px, const std::uint8_t* b, const CompositeInput& input, float opacity,
                       BlendMode mode, bool atop, bool accEmpty) {
    // Opacity and the byte scale are folded into one factor before it meets the bytes. Computing b
    // * opacity / 255 instead can round differently in the last bit and break the exact
    // comparisons.
    const float k = opacity / 255.0f;
    // With nothing underneath there is nothing to mix with, so the pixel is copied and the mode is
    // ignored. The copy includes the colour of malformed pixels at alpha 0; the cap at the end of
    // referenceComposite removes it. A tinted input can't use this path because its colours still
    // have to change.
    if (accEmpty && !atop && !input.tint) {
      for (int c = 0; c < 4; ++c) px[c] = b[c] * k;
      return;
    }
    // A transparent pixel leaves px as it was, even if malformed colour bytes are present that
    // would otherwise leak into the result.
    if (b[3] == 0) return;
    float s[4];
    for (int c = 0; c < 4; ++c) s[c] = b[c] * k;
    if (const auto& t = input.tint) {
      const float colour[3] = {t->red, t->green, t->blue};
      // Moves the premultiplied colour towards the tint colour scaled by the pixel's alpha, and
      // leaves alpha alone. For 128 grey at alpha 128, red 0.95 and strength 0.75: 128 + 0.75 *
      // (121.6 - 128) = 123.2, stored as 123.
      for (int c = 0; c < 3; ++c) s[c] = s[c] + t->strength * (s[3] * colour[c] - s[c]);
    }
    Compositor::blendPixel(px, s[0], s[1], s[2], s[3], mode, atop);
  };
  // Each group: its base, its drawable members and the position after it.
  struct Group {
    std::size_t base;
    std::vector<std::size_t> members;
    std::size_t next;
  };
  std::vector<Group> groups;
  // The grouping is worked out once, since it depends on the layers and not on the pixel. Clipping
  // flags of 0, 1, 1, 0 give one group with base 0 ending at 3 and another with base 3 ending at
  // 4.
  for (std::size_t i = 0; i < layers.size();) {
    // The flag of the base itself is never looked at, so a clipping input at the very bottom
    // starts a group like an ordinary one.
    Group group{i, {}, i + 1};
    while (group.next < layers.size() && layers[group.next].clipping) ++group.next;
    // Members that can't be drawn are dropped here, so a base whose members are all hidden takes
    // the same path as a base that had none.
    for (std::size_t j = i + 1; j < group.next; ++j) {
      if (drawable(layers[j])) group.members.push_back(j);
    }
    i = group.next;
    groups.push_back(std::move(group));
  }
  Bytes out(kTileBytes, 0);
  for (int p = 0; p < kTileSize * kTileSize; ++p) {
    float acc[4] = {0, 0, 0, 0};
    bool accEmpty = true, drawn = false;
    for (const Group& g : groups) {
      const CompositeInput& base = layers[g.base];
      const std::vector<std::size_t>& members = g.members;
      // Members are reached only through a drawable base, which is what makes a hidden, empty or
      // fully transparent base hide everything clipped to it.
      if (drawable(base)) {
        const std::uint8_t* bytes = base.tiles[index]->pixels() + p * 4;
        if (members.empty()) {
          draw(acc, bytes, base, base.opacity, base.mode, false, accEmpty);
        } else {
          // The group is built on its own transparent pixel so that members mix with the base and
          // not with what lies below. The base's opacity and mode wait until the group is
          // finished; using them here as well would apply them twice.
          float group[4] = {0, 0, 0, 0};
          draw(group, bytes, base, 1, BlendMode::normal, false, true);
          for (std::size_t j : members) {
            draw(group, layers[j].tiles[index]->pixels() + p * 4, layers[j], layers[j].opacity,
                 layers[j].mode, true, false);
          }
          const float o = base.opacity;
          // The first group to be drawn is only scaled by its base's opacity. Its mode has no
          // effect because there is nothing beneath it.
          if (accEmpty) {
            for (int c = 0; c < 4; ++c) acc[c] = group[c] * o;
          } else if (group[3] * o > 0) {
            Compositor::blendPixel(acc, group[0] * o, group[1] * o, group[2] * o, group[3] * o,
                                   base.mode, false);
          }
        }
        // Both flags follow the layers, not the pixel: a drawn group counts even where this pixel
        // is transparent, and the next group then blends over zeros instead of being copied.
        drawn = true;
        if (g.next < layers.size()) accEmpty = false;
      }
    }
    if (!drawn) continue;
    // Alpha is rounded first and the colours are capped against the rounded byte, so colour can't
    // end up above alpha in the output. A malformed colour of 200 over alpha 180 comes out as 180.
    const std::uint8_t a = floatToByte(acc[3]);
    for (int c = 0; c < 3; ++c) out[p * 4 + c] = std::min(floatToByte(acc[c]), a);
    out[p * 4 + 3] = a;
  }
  return out;
}

TEST(CompositorTest, NothingDrawnGivesZeroBytes) {
  const TilePtr red = solid({255, 0, 0, 255});
  struct Case {
    const char* name;
    std::vector<CompositeInput> layers;
  };
  const Case cases[] = {
      {"no inputs", {}},
      {"hidden", {layer(red, 1, BlendMode::normal, false, false)}},
      {"opacity 0", {layer(red, 0)}},
      {"negative opacity", {layer(red, -1)}},
      {"no tile", {layer(nullptr)}},
      {"members of a hidden base",
       {layer(red, 1, BlendMode::normal, false, false), clipped(red), clipped(red)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(composite(c.layers), Bytes(kTileBytes, 0)) << c.name;
  }
}

// A lone input meets an empty accumulator, so no mode may change it, and at opacity 1 each byte
// must survive the trip to float and back exactly.
TEST(CompositorTest, SingleInputReproducesItsTileInEveryMode) {
  const TilePtr tile = randomTile(1);
  const TilePtr malformed = randomTile(2, true);
  const Bytes original(tile->pixels(), tile->pixels() + kTileBytes);
  for (BlendMode mode : allCases<BlendMode>()) {
    EXPECT_EQ(composite({layer(tile, 1, mode)}), original) << rawValue(mode);
    // Colour above alpha comes out lowered to the alpha.
    const Bytes lowered = composite({layer(malformed, 1, mode)});
    // Samples the tile instead of comparing all of it. The step of 97 shares no factor with the
    // tile width of 256, so the samples wander across the columns, including those where alpha is
    // 0.
    for (int p = 0; p < kTileSize * kTileSize; p += 97) {
      const std::uint8_t* source = malformed->pixels() + p * 4;
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(lowered[p * 4 + c], std::min(source[c], source[3]))
            << rawValue(mode) << " pixel " << p;
      }
    }
  }
}

TEST(CompositorTest, OpacityAndTintWorkedValues) {
  struct Case {
    const char* name;
    RGBA8 source;
    float opacity;
    std::optional<Tint> tint;
    RGBA8 expected;
  };
  // The members are red, green, blue and strength. On opaque white, red becomes 1 + 0.75 * (0.95 -
  // 1) = 0.9625, or 245; green becomes 0.4, or 102; blue becomes 0.4375, which rounds to 112.
  const Tint onion{0.95f, 0.2f, 0.25f, 0.75f};
  const Case cases[] = {
      {"half opacity", {100, 100, 100, 255}, 0.5f, {}, {50, 50, 50, 128}},
      {"tinted white", {255, 255, 255, 255}, 1, onion, {245, 102, 112, 255}},
      {"tinted half grey", {128, 128, 128, 128}, 1, onion, {123, 51, 56, 128}},
      {"tint strength 0", {90, 60, 30, 200}, 1, Tint{1, 1, 1, 0}, {90, 60, 30, 200}},
  };
  for (const Case& c : cases) {
    const Bytes out =
        composite({layer(solid(c.source), c.opacity, BlendMode::normal, false, true, c.tint)});
    EXPECT_EQ(pixel(out, 3, 200), c.expected) << c.name << " gave " << text(pixel(out, 3, 200));
  }
}

TEST(CompositorTest, AgreesWithTheByteFormWithinOne) {
  const RGBA8 backdrop{200, 100, 50, 255}, source{60, 160, 220, 255};
  for (BlendMode mode : allCases<BlendMode>()) {
    const Bytes out = composite({layer(solid(backdrop)), layer(solid(source), 0.8f, mode)});
    const RGBA8 reference = Compositor::blendBytes(backdrop, source, mode, 0.8f);
    for (int c = 0; c < 4; ++c) {
      // One step of difference is allowed because the float path and the byte form may round at
      // different points. Alpha is compared along with the colours.
      EXPECT_NEAR(out[c], reference[c], 1) << rawValue(mode) << " channel " << c;
    }
  }
  // Reading the backdrop as byte × (1 ÷ 255) instead of byte ÷ 255 moves green by one here.
  const Bytes out = composite({layer(solid({187, 226, 23, 255})),
                               layer(solid({103, 199, 187, 255}), 0.5f, BlendMode::subtract)});
  // All three colours land on a half, so a tiny float error decides the byte. Green is 0.5 * 226 +
  // 0.5 * (226 - 199) = 126.5, stored as 127; red is 135.5 and blue, where the difference is cut
  // off at 0, is 11.5.
  EXPECT_EQ(pixel(out, 0, 0), (RGBA8{136, 127, 12, 255}));
}

TEST(CompositorTest, ClippingGroups) {
  // The left probe at x = 10 lies inside this base and the right one at x = 200 lies past its edge
  // at 128, so each case shows the result both with and without the base.
  const TilePtr grey = leftHalf({128, 128, 128, 255});
  const TilePtr red = solid({255, 0, 0, 255});
  const TilePtr blue = solid({0, 0, 255, 255});
  // Colours are premultiplied, so these bytes mean white at half alpha and not a mid grey.
  const TilePtr halfWhite = solid({128, 128, 128, 128});
  const TilePtr green = solid({0, 255, 0, 255});
  const RGBA8 none{0, 0, 0, 0};
  struct Case {
    const char* name;
    std::vector<CompositeInput> layers;
    RGBA8 left, right;  // pixels (10, 10) and (200, 10)
  };
  // The 0.5 base keeps alpha 200 under the red member, giving (200, 0, 0, 200), and halving the
  // finished group yields (100, 0, 0, 100). In the multiply case the group is (128, 0, 0, 128),
  // and blue shines through with 255 - 128 = 127.
  const Case cases[] = {
      {"a member shows only where its base has alpha",
       {layer(grey), clipped(red)},
       {255, 0, 0, 255},
       none},
      {"the group keeps the base's alpha times its opacity",
       {layer(solid({200, 200, 200, 200}), 0.5f), clipped(red)},
       {100, 0, 0, 100},
       {100, 0, 0, 100}},
      // Multiply mixes red with the half-white base alone (red at half alpha), and the group
      // then goes normally over blue; mixed with blue it would have been black.
      {"a member mixes with its base, not below it",
       {layer(blue), layer(halfWhite), clipped(red, BlendMode::multiply)},
       {128, 0, 127, 255},
       {128, 0, 127, 255}},
      {"the group goes down in the base's mode",
       {layer(solid({255, 255, 255, 255})), layer(grey, 1, BlendMode::multiply), clipped(red)},
       {255, 0, 0, 255},
       {255, 255, 255, 255}},
      {"a hidden base hides its members",
       {layer(blue), layer(grey, 1, BlendMode::normal, false, false), clipped(red)},
       {0, 0, 255, 255},
       {0, 0, 255, 255}},
      {"a base at opacity 0 hides its members",
       {layer(blue), layer(grey, 0), clipped(red)},
       {0, 0, 255, 255},
       {0, 0, 255, 255}},
      {"a base without a tile hides its members",
       {layer(blue), layer(nullptr), clipped(red)},
       {0, 0, 255, 255},
       {0, 0, 255, 255}},
      {"a hidden member is left out",
       {layer(grey), layer(red, 1, BlendMode::normal, true, false), clipped(green)},
       {0, 255, 0, 255},
       none},
      {"two members, in order",
       {layer(grey), clipped(red), clipped(green, BlendMode::lighten)},
       {255, 255, 0, 255},
       none},
      {"a clipping input at the bottom is a base",
       {clipped(grey), clipped(red)},
       {255, 0, 0, 255},
       none},
      {"a non-clipping input ends the group",
       {layer(grey), clipped(red), layer(blue, 0.5f)},
       {128, 0, 128, 255},
       {0, 0, 128, 128}},
  };
  for (const Case& c : cases) {
    const Bytes out = composite(c.layers);
    EXPECT_EQ(pixel(out, 10, 10), c.left) << c.name << " gave " << text(pixel(out, 10, 10));
    EXPECT_EQ(pixel(out, 200, 10), c.right) << c.name << " gave " << text(pixel(out, 200, 10));
  }
}

TEST(CompositorTest, GroupOpacityIsAppliedOnce) {
  // The base goes into its group at full opacity and its opacity applies to the finished
  // group: half, not a quarter.
  const Bytes out =
      composite({layer(solid({255, 255, 255, 255}), 0.5f), clipped(solid({255, 0, 0, 255}))});
  // Half of 255 is 127.5, stored as 128. If the opacity were applied to the base and to the group,
  // the alpha would come out as 64.
  EXPECT_EQ(pixel(out, 0, 0), (RGBA8{128, 0, 0, 128}));
  // Over something, too.
  const Bytes over =
      composite({layer(solid({0, 0, 255, 255})), layer(solid({255, 255, 255, 255}), 0.5f),
                 clipped(solid({255, 0, 0, 255}))});
  EXPECT_EQ(pixel(over, 0, 0), (RGBA8{128, 0, 128, 255}));
}

TEST(CompositorTest, RandomStacksMatchThePixelDefinition) {
  SeededRandom random(42);
  const auto chance = [&](double p) { return random.unit() < p; };
  const std::optional<Tint> tints[] = {std::nullopt, Tint{0.95f, 0.2f, 0.25f, 0.75f},
                                       Tint{0.15f, 0.75f, 0.35f, 0.4f}};
  for (int round = 0; round < 12; ++round) {
    std::vector<CompositeInput> layers;
    const int count = 1 + static_cast<int>(random.next() % 7);
    for (int i = 0; i < count; ++i) {
      CompositeInput input;
      input.tiles = {chance(0.15) ? nullptr : randomTile(random.next(), chance(0.2))};
      input.opacity = chance(0.1) ? 0.0f : static_cast<float>(0.2 + 0.8 * random.unit());
      // The remainder runs from 0 to 18, so allCases must list at least nineteen modes, and a mode
      // placed after the nineteenth would not be picked here.
      input.mode = allCases<BlendMode>()[random.next() % 19];
      // The bottom input may get the flag too, which covers the case of a clipping input that has
      // to act as a base.
      input.clipping = chance(0.4);
      input.visible = !chance(0.1);
      input.tint = tints[random.next() % 3];
      layers.push_back(std::move(input));
    }
    const Bytes got = composite(layers);
    const Bytes expected = referenceComposite(layers, 0);
    for (int i = 0; i < static_cast<int>(kTileBytes); ++i) {
      // Stops at the first differing byte; a non-fatal check could report a failure for each of
      // the tile's 262144 bytes.
      ASSERT_EQ(got[i], expected[i])
          << "round " << round << ", pixel " << i / 4 << " channel " << i % 4;
    }
  }
}

// Long runs of normal layers are drawn in one pass, 32 at most at a time; a tint, a group or
// another mode ends a run.
TEST(CompositorTest, LongNormalStacksMatchThePixelDefinition) {
  std::vector<TilePtr> tiles;
  for (int t = 0; t < 6; ++t) tiles.push_back(randomTile(500 + t, t % 3 == 0));
  std::vector<CompositeInput> layers;
  for (int i = 0; i < 75; ++i) {
    // Opacities climb from 0.16 at i = 1 to 0.89 at i = 74, with a full one at each third layer.
    // Those full layers are the ones that use the malformed tiles 0 and 3.
    const float opacity = i % 3 == 0 ? 1.0f : 0.15f + 0.01f * static_cast<float>(i);
    layers.push_back(layer(tiles[i % tiles.size()], opacity));
  }
  // These three changes split the stack. Layers 0 to 39 form a run of forty, long enough to cross
  // the limit of 32; layer 50 turns layer 49 into the base of a group; shorter runs follow at 51
  // to 59 and 61 to 74.
  layers[40].tint = Tint{0.2f, 0.4f, 0.9f, 0.5f};
  layers[50].clipping = true;
  layers[60].mode = BlendMode::screen;
  const Bytes got = composite(layers);
  const Bytes expected = referenceComposite(layers, 0);
  for (int i = 0; i < static_cast<int>(kTileBytes); ++i) {
    ASSERT_EQ(got[i], expected[i]) << "pixel " << i / 4 << " channel " << i % 4;
  }
}

TEST(CompositorTest, ColourNeverExceedsAlphaWhateverTheInput) {
  const float inf = INFINITY;
  const float opacities[] = {1, 0.3f, 7, 1e30f, inf};
  // The tints leave the 0 to 1 range on purpose, and infinity or NaN then spreads through the
  // float maths. An infinite opacity does the same, since infinity times a zero byte is NaN.
  const std::optional<Tint> tints[] = {std::nullopt, Tint{2, -1, 0.5f, 3},
                                       Tint{std::nanf(""), 0, inf, 0.5f}};
  const TilePtr bottom = randomTile(5, true), middle = randomTile(6, true),
                top = randomTile(7, true);
  for (BlendMode mode : allCases<BlendMode>()) {
    for (float opacity : opacities) {
      for (const std::optional<Tint>& tint : tints) {
        // The middle layer is the base of the clipped top one, so the extreme opacity is used both
        // for a member inside the group and for the group as it goes down.
        const Bytes out = composite({layer(bottom), layer(middle, opacity, mode, false, true, tint),
                                     clipped(top, mode, opacity)});
        for (int p = 0; p < kTileSize * kTileSize; ++p) {
          const std::uint8_t* px = out.data() + p * 4;
          // Checks just the order of the bytes within a pixel, as no particular colour is promised
          // for such input.
          ASSERT_TRUE(px[0] <= px[3] && px[1] <= px[3] && px[2] <= px[3])
              << rawValue(mode) << " at opacity " << opacity << ", pixel " << p << " "
              << text(pixel(out, p % kTileSize, p / kTileSize));
        }
      }
    }
  }
}

TEST(CompositorTest, BlendTileOnAnAccumulator) {
  const TilePtr tile = randomTile(9, true);
  std::vector<float> acc(Compositor::kAccumulatorFloats, 0.25f);
  // The plain copy overwrites every value, pixels of alpha 0 included.
  Compositor::blendTile(acc.data(), *tile, 0.5f, BlendMode::screen, false, std::nullopt, true);
  for (std::size_t i = 0; i < acc.size(); ++i) {
    // The factor is formed first, as in referenceComposite, because the comparison is exact.
    ASSERT_EQ(acc[i], tile->pixels()[i] * (0.5f / 255.0f)) << i;
  }
  // Otherwise each pixel is the per-pixel formula.
  const TilePtr source = randomTile(10);
  // The copy has to be taken before the next call, since blendTile changes the accumulator in
  // place and the expected values start from the same backdrop.
  std::vector<float> expected = acc;
  const Tint tint{0.1f, 0.9f, 0.3f, 0.5f};
  Compositor::blendTile(acc.data(), *source, 0.7f, BlendMode::hue, true, tint, false);
  const float k = 0.7f / 255.0f;
  for (int p = 0; p < kTileSize * kTileSize; ++p) {
    const std::uint8_t* b = source->pixels() + p * 4;
    if (b[3] == 0) continue;
    const float sa = b[3] * k;
    const float colour[3] = {tint.red, tint.green, tint.blue};
    float s[3];
    for (int c = 0; c < 3; ++c) s[c] = b[c] * k + tint.strength * (sa * colour[c] - b[c] * k);
    Compositor::blendPixel(&expected[p * 4], s[0], s[1], s[2], sa, BlendMode::hue, true);
  }
  for (std::size_t i = 0; i < acc.size(); ++i) {
    // NaN is unequal to itself, so two NaN results are accepted explicitly as a match.
    ASSERT_TRUE(acc[i] == expected[i] || (std::isnan(acc[i]) && std::isnan(expected[i]))) << i;
  }
}

// Layers over a 300 x 300 canvas (four tiles: 256, 44 wide; 256, 44 high).
std::vector<CompositeInput> canvasLayers(const TileGrid& grid) {
  std::vector<CompositeInput> layers(3);
  for (int t = 0; t < grid.count(); ++t) {
    layers[0].tiles.push_back(randomTile(100 + t));
    // Tile 2 is missing from the middle layer, and the top layer clips to that one, so at this
    // position the bottom layer shows alone.
    layers[1].tiles.push_back(t == 2 ? nullptr : randomTile(200 + t));
    layers[2].tiles.push_back(randomTile(300 + t));
  }
  layers[1].mode = BlendMode::softLight;
  layers[2].mode = BlendMode::color;
  layers[2].clipping = true;
  layers[2].opacity = 0.6f;
  return layers;
}

TEST(CompositorTest, FlattenWritesEveryByteFromItsTile) {
  const TileGrid grid(300, 300);
  const std::vector<CompositeInput> layers = canvasLayers(grid);
  const RGBABuffer flat = Compositor::flatten(layers, grid);
  ASSERT_EQ(flat.width(), 300);
  ASSERT_EQ(flat.height(), 300);
  for (int t = 0; t < grid.count(); ++t) {
    const Bytes tile = composite(layers, t);
    const IRect r = grid.rect(t);
    for (int y = 0; y < r.h; ++y) {
      // Compares row by row because tiles at the right and bottom edges are cropped. In tile 1
      // just the first 44 pixels, 176 bytes, of each tile row belong to the canvas.
      ASSERT_EQ(std::memcmp(flat.row(static_cast<int>(r.y) + y) + r.x * 4,
                            tile.data() + y * kTileRowBytes, r.w * 4),
                0)
          << "tile " << t << " row " << y;
    }
  }
  // The result does not depend on how many threads share the work.
  ConcurrencyLimit one(1);
  EXPECT_EQ(Compositor::flatten(layers, grid).fingerprint(), flat.fingerprint());
}

TEST(CompositorTest, CompositeImagesOfChosenTiles) {
  const TileGrid grid(300, 300);
  const std::vector<CompositeInput> layers = canvasLayers(grid);
  EXPECT_TRUE(Compositor::compositeImages(std::vector<int>{}, layers, grid).empty());

  // Tile 1 is asked for twice but the result is a map keyed by index, so two images are expected.
  const std::vector<int> indices{1, 3, 1};
  const std::map<int, Image> images = Compositor::compositeImages(indices, layers, grid);
  ASSERT_EQ(images.size(), 2u);
  const Image& image = images.at(1);
  EXPECT_EQ(image.width(), 44);
  EXPECT_EQ(image.height(), 256);
  EXPECT_EQ(images.at(3).width(), 44);
  EXPECT_EQ(images.at(3).height(), 44);

  const std::optional<RGBABuffer> pixels = RGBABuffer::fromImage(image);
  ASSERT_TRUE(pixels.has_value());
  const Bytes tile = composite(layers, 1);
  for (int y = 0; y < 256; ++y) {
    ASSERT_EQ(std::memcmp(pixels->row(y), tile.data() + y * kTileRowBytes, 44 * 4), 0) << y;
  }
}

TEST(CompositorTest, CallerErrorsAreRefused) {
  const TileGrid grid(300, 300);
  std::vector<CompositeInput> layers = canvasLayers(grid);
  // Far smaller than a tile, so the range check must throw before a single row is written; a late
  // check would overrun this array.
  std::uint8_t out[4];
  EXPECT_THROW(Compositor::compositeTile(-1, layers, out), std::out_of_range);
  EXPECT_THROW(Compositor::compositeTile(4, layers, out), std::out_of_range);
  EXPECT_THROW(Compositor::compositeImages(std::vector<int>{4}, layers, grid), std::out_of_range);
  EXPECT_THROW(Compositor::compositeImages(std::vector<int>{-1}, layers, grid), std::out_of_range);
  // The middle layer now holds three tiles for a grid of four. Index 3 is still valid for the
  // grid, so the list of each layer has to be checked as well.
  layers[1].tiles.pop_back();
  EXPECT_THROW(Compositor::flatten(layers, grid), std::out_of_range);
  EXPECT_THROW(Compositor::compositeImages(std::vector<int>{3}, layers, grid), std::out_of_range);
}

}  // namespace
}  // namespace lumatel
