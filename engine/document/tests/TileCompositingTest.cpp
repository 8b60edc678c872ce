/*
 * Checks the tile renderer against pixel values worked out by hand, against the plain reference
 * compositor, and against itself with concurrency limited to one. Most tests build layers, put
 * them in a document and take its plan; the plan goes to the reference comparison, while flatten
 * or pixel gives the bytes to probe. The effect raster test skips the document and writes plan
 * nodes directly. The last test feeds seeded random layer trees through the same path, to reach
 * combinations the hand-made cases do not list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/FloatToByte.h"
#include "engine/core/SeededRandom.h"
#include "engine/document/tests/RendererFixture.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

constexpr int kSide = 300;  // four tiles, the last column and row cut to 44 pixels

// One grid shared by the hand-made layers; it has the same size as the documents they are put in,
// so layer tiles and document tiles line up.
const TileGrid& canvas() {
  static const TileGrid grid(kSide, kSide);
  return grid;
}

const IRect kAll{0, 0, kSide, kSide};
constexpr RGBA8 kWhite{255, 255, 255, 255};
constexpr RGBA8 kRed{255, 0, 0, 255};
constexpr RGBA8 kBlue{0, 0, 255, 255};
constexpr RGBA8 kGreen{0, 255, 0, 255};

// The bytes are premultiplied, so a half transparent blue is (0, 0, 128, 128) and not (0, 0, 255,
// 128).
LumatelLayer solid(const std::string& name, const RGBA8& bytes, const IRect& rect = kAll) {
  return pixelLayerOf(name, paintedRaster(canvas(), rect, bytes));
}

// Measured at pixel centres, the circle covers columns and rows 90 to 209. It lies wholly in the
// first tile, so a probe such as (290, 150) also tests a tile the circle never touches.
bool insideCircle(int x, int y) {
  const double dx = x + 0.5 - 150, dy = y + 0.5 - 150;
  return dx * dx + dy * dy <= 60.0 * 60.0;
}

LumatelLayer redCircle() {
  return pixelLayerOf("Circle", rasterOf(canvas(), [](int x, int y) {
                        return insideCircle(x, y) ? kRed : RGBA8{0, 0, 0, 0};
                      }));
}

LumatelLayer clipped(LumatelLayer layer) {
  layer.isClipping = true;
  return layer;
}

AdjustmentSpec invert() { return AdjustmentSpec(AdjustmentType::invert); }

using Expect = std::function<void(const RGBABuffer&)>;

// The layers come from a function, so they are built when the test reaches the case and not while
// the static table is initialised. `expect` receives the flattened picture.
struct Case {
  const char* name;
  std::function<std::vector<LumatelLayer>()> layers;
  Expect expect;
};

// The returned check holds its own copies of the points and the tolerance, because it runs long
// after this call's arguments are gone. EXPECT rather than ASSERT lets one run report each wrong
// point.
Expect pixelsNear(std::vector<std::pair<std::pair<int, int>, RGBA8>> points, int tolerance) {
  return [points, tolerance](const RGBABuffer& picture) {
    for (const auto& [at, expected] : points) {
      EXPECT_TRUE(near(picture.pixel(at.first, at.second), expected, tolerance))
          << "at (" << at.first << ", " << at.second << ")";
    }
  };
}

// A blue layer over white whose mask hides columns 0...99, shows 100...199 and half hides the
// rest.
LumatelLayer maskedBlue(bool enabled) {
  LumatelLayer layer = solid("Blue", kBlue);
  layer.mask = rasterOf(canvas(), [](int x, int) -> RGBA8 {
    // Mask bytes count what is hidden. At 128 the blue keeps 127/255 of itself, so the white below
    // contributes 128/255 to red and green; the case allows 1 either way around 127.
    const std::uint8_t hidden = x < 100 ? 255 : x < 200 ? 0 : 128;
    return {hidden, hidden, hidden, hidden};
  });
  layer.maskEnabled = enabled;
  return layer;
}

// Layers are listed from the bottom up. A tolerance of 0 is used where the arithmetic lands on
// whole bytes, and 1 where a half has to be rounded.
const Case kCases[] = {
    {"a mask hides, shows and half shows",
     [] {
       return std::vector{solid("White", kWhite), maskedBlue(true)};
     },
     pixelsNear({{{50, 50}, kWhite}, {{150, 50}, kBlue}, {{250, 280}, {127, 127, 255, 255}}}, 1)},
    {"a mask switched off hides nothing",
     [] {
       return std::vector{solid("White", kWhite), maskedBlue(false)};
     },
     pixelsNear({{{50, 50}, kBlue}, {{250, 280}, kBlue}}, 0)},
    {"a layer clipped to a circle shows only inside it",
     [] {
       return std::vector{solid("White", kWhite), redCircle(), clipped(solid("Green", kGreen))};
     },
     pixelsNear({{{150, 150}, kGreen}, {{20, 20}, kWhite}, {{290, 150}, kWhite}}, 0)},
    {"a clipped layer at half opacity mixes half with its base",
     [] {
       // Green at 0.5 over the opaque red gives 0.5 in both channels, which is 127.5 and rounds to
       // 128. The circle's alpha stays 1, so no white shows through.
       LumatelLayer green = clipped(solid("Green", kGreen));
       green.opacity = 0.5;
       return std::vector{solid("White", kWhite), redCircle(), green};
     },
     pixelsNear({{{150, 150}, {128, 128, 0, 255}}, {{20, 20}, kWhite}}, 1)},
    {"a clipped adjustment changes only its base",
     [] {
       // The inversion runs on the circle's own content before that is blended down: red turns to
       // cyan, and the white around it is not touched.
       LumatelLayer adjust = clipped(adjustmentLayerOf(invert()));
       return std::vector{solid("White", kWhite), redCircle(), adjust};
     },
     pixelsNear({{{150, 150}, {0, 255, 255, 255}}, {{20, 20}, kWhite}}, 0)},
    {"a group at half opacity fades its content",
     [] {
       return std::vector{solid("Red", kRed),
                          groupLayerOf({solid("Blue", kBlue)}, BlendMode::normal, 0.5)};
     },
     pixelsNear({{{10, 10}, {128, 0, 127, 255}}}, 1)},
    {"a group in multiply multiplies its composite with what lies below",
     [] {
       // Red times grey is 255 * 128 / 255 = 128, and the zero channels stay 0. The probe at (299,
       // 299) is the very last pixel, in the tile cut on both sides.
       return std::vector{solid("Red", kRed),
                          groupLayerOf({solid("Grey", {128, 128, 128, 255})}, BlendMode::multiply)};
     },
     pixelsNear({{{10, 10}, {128, 0, 0, 255}}, {{299, 299}, {128, 0, 0, 255}}}, 0)},
    {"an adjustment inside a group changes only the group's content",
     [] {
       // Blue covers columns 0 to 149 and inverts to yellow. At column 200 the group is
       // transparent, so the adjustment has nothing to act on and the red below must come through
       // as red, not cyan.
       return std::vector{solid("Red", kRed), groupLayerOf({solid("Blue", kBlue, {0, 0, 150, 300}),
                                                            adjustmentLayerOf(invert())})};
     },
     pixelsNear({{{10, 10}, {255, 255, 0, 255}}, {{200, 10}, kRed}}, 0)},
    {"an adjustment at the bottom of the picture or of a group changes nothing",
     [] {
       // The second inversion sits above the red in the document but at the bottom of its own
       // group. A group starts from an empty buffer, so red must stay red at (10, 10).
       return std::vector{
           adjustmentLayerOf(invert()), solid("Red", kRed, {0, 0, 150, 300}),
           groupLayerOf({adjustmentLayerOf(invert()), solid("Blue", kBlue, {150, 0, 150, 300})})};
     },
     pixelsNear({{{10, 10}, kRed}, {{200, 10}, kBlue}}, 0)},
    {"a layer at fill opacity 0 is not drawn",
     [] {
       LumatelLayer blue = solid("Blue", kBlue);
       blue.fillOpacity = 0;
       return std::vector{solid("White", kWhite), blue};
     },
     pixelsNear({{{10, 10}, kWhite}}, 0)},
    {"a hidden base hides its clipped layers",
     [] {
       LumatelLayer circle = redCircle();
       circle.isVisible = false;
       return std::vector{solid("White", kWhite), circle, clipped(solid("Green", kGreen))};
     },
     pixelsNear({{{150, 150}, kWhite}}, 0)},
    {"a base at opacity 0 draws nothing, clipped layers included",
     [] {
       // Unlike the hidden circle, this base is composited with its clipped green first; the zero
       // opacity then discards both together.
       LumatelLayer circle = redCircle();
       circle.opacity = 0;
       return std::vector{solid("White", kWhite), circle, clipped(solid("Green", kGreen))};
     },
     pixelsNear({{{150, 150}, kWhite}}, 0)},
    {"a colour overlay at opacity 1 colours the layer inside its own alpha",
     [] {
       // The overlay colour is straight and the layer premultiplied: full green at alpha 128 is
       // stored as 128, and the old blue is replaced entirely.
       LumatelLayer layer = solid("Half", {0, 0, 128, 128});
       layer.effects.overlayOn = true;
       layer.effects.overlayColor = RGBA{0, 1, 0, 1};
       return std::vector{layer};
     },
     pixelsNear({{{10, 10}, {0, 128, 0, 128}}}, 0)},
    {"a colour overlay at opacity 0 changes nothing",
     [] {
       LumatelLayer layer = solid("Half", {0, 0, 128, 128});
       layer.effects.overlayOn = true;
       layer.effects.overlayOpacity = 0;
       return std::vector{layer};
     },
     pixelsNear({{{10, 10}, {0, 0, 128, 128}}}, 0)},
    {"a tile no layer touches is transparent; colour never exceeds alpha",
     [] {
       // Red 200 exceeds alpha 100 and has to come out as 100, while 90 and 10 already fit. The
       // probe at (290, 290) is in a tile where the layer holds no pixels.
       return std::vector{solid("Too bright", {200, 90, 10, 100}, {0, 0, 100, 100})};
     },
     pixelsNear({{{10, 10}, {100, 90, 10, 100}}, {{290, 290}, {0, 0, 0, 0}}}, 0)},
    {"clipping above a clipping layer keeps the same base; a clipping bottom layer is a base",
     [] {
       // The circle ends the run of the white bottom layer and becomes the base for both green and
       // blue. Blue multiplied with green is black, but blue stops at row 150, so row 170 shows
       // plain green.
       LumatelLayer bottom = clipped(solid("White", kWhite));
       LumatelLayer blue = clipped(solid("Blue", kBlue, {0, 0, 300, 150}));
       blue.blendMode = BlendMode::multiply;
       return std::vector{bottom, redCircle(), clipped(solid("Green", kGreen)), blue};
     },
     pixelsNear({{{150, 120}, {0, 0, 0, 255}}, {{150, 170}, kGreen}, {{20, 20}, kWhite}}, 0)},
    {"a shape at fill opacity 0 is not drawn but keeps its drop shadow",
     [] {
       LumatelLayer shape(Uuid::random(), "Shape", LumatelLayerKind::shape);
       shape.shape = ShapeSpec(ShapeKind::ellipse);
       shape.shape->x = shape.shape->y = 100;
       shape.fillOpacity = 0;
       shape.effects.shadowOn = true;
       return std::vector{solid("White", kWhite), shape};
     },
     [](const RGBABuffer& picture) {
       // How dark the shadow is depends on effect settings this case leaves at their defaults, so
       // the checks ask for a grey clearly darker than white instead of exact bytes.
       const RGBA8 centre = picture.pixel(150, 150);
       EXPECT_EQ(centre[0], centre[2]);  // grey: the shadow, not the blue shape
       EXPECT_LT(centre[0], 200);
       EXPECT_EQ(picture.pixel(20, 20), kWhite);
     }},
    {"text, fill and shape layers with their effects, clipped and blended",
     [] {
       // This case is mainly for the comparison with the reference, which covers each byte of each
       // tile; the pixel check that follows only guards one corner.
       LumatelLayer text(Uuid::random(), "Text", LumatelLayerKind::text);
       text.text = TextSpec("Qaro");
       text.text->size = 90;
       text.effects.shadowOn = true;
       text.effects.strokeOn = true;
       text.effects.overlayOn = true;
       text.effects.overlayOpacity = 0.4;
       text.fillOpacity = 0.7;
       LumatelLayer fill(Uuid::random(), "Fill", LumatelLayerKind::fill);
       fill.fill = FillSpec(FillKind::linearGradient);
       fill.fill->color2 = RGBA{1, 1, 1, 0};
       fill.blendMode = BlendMode::softLight;
       fill.fillOpacity = 0.6;
       fill.isClipping = true;
       LumatelLayer shape(Uuid::random(), "Shape", LumatelLayerKind::shape);
       shape.shape = ShapeSpec(ShapeKind::star);
       shape.shape->strokeEnabled = true;
       shape.effects.glowOn = true;
       shape.blendMode = BlendMode::multiply;
       return std::vector{solid("Dark", {40, 50, 60, 255}), text, fill,
                          groupLayerOf({shape}, BlendMode::normal, 0.9)};
     },
     [](const RGBABuffer& picture) {
       // The fill layer is clipped to the text, so it cannot reach this corner, and the dark layer
       // must show unchanged.
       EXPECT_EQ(picture.pixel(290, 290), (RGBA8{40, 50, 60, 255}));
     }},
};

// Agreement with the reference alone would miss an error both share, so each case is also held to
// its own expected pixels. A failed comparison leaves only the helper, and the remaining checks
// and cases still run.
TEST(TileCompositingTest, SmallDocumentsRenderAsDefined) {
  for (const Case& c : kCases) {
    LumatelDocument document(kSide, kSide, 72, c.layers(), std::nullopt);
    const std::vector<PlanNode> plan =
        LumatelRenderer::plan(document.layers(), document.grid(), document.cache());
    expectRendersAsReference(plan, document.grid(), c.name);
    SCOPED_TRACE(c.name);
    c.expect(LumatelRenderer::flatten(document));
  }
}

// Each mode's blend function B itself for an opaque source over an opaque backdrop, and the
// source unchanged over nothing.
TEST(TileCompositingTest, OpaqueLayersGiveEachModesBlendFunction) {
  const RGBA8 backdrop{200, 100, 50, 255}, source{60, 160, 220, 255};
  for (BlendMode mode : allCases<BlendMode>()) {
    SCOPED_TRACE(std::string(rawValue(mode)));
    // The top layer reaches 50 columns past the backdrop: column 50 has both layers, column 120
    // the source over nothing.
    LumatelLayer top = solid("Top", source, {0, 0, 150, 300});
    top.blendMode = mode;
    LumatelDocument document(kSide, kSide, 72, {solid("Backdrop", backdrop, {0, 0, 100, 300}), top},
                             std::nullopt);
    // Both layers are opaque, so their straight and premultiplied colours are equal and B can be
    // called on the bytes divided by 255.
    const StraightColor b = Compositor::blend(mode, {200 / 255.0f, 100 / 255.0f, 50 / 255.0f},
                                              {60 / 255.0f, 160 / 255.0f, 220 / 255.0f});
    const RGBA8 mixed{floatToByte(b.r), floatToByte(b.g), floatToByte(b.b), 255};
    EXPECT_TRUE(near(LumatelRenderer::pixel(document, 50, 50), mixed, 1));
    EXPECT_EQ(LumatelRenderer::pixel(document, 120, 50), source);
    expectRendersAsReference(
        LumatelRenderer::plan(document.layers(), document.grid(), document.cache()),
        document.grid(), std::string(rawValue(mode)));
  }
}

// The effect raster goes beneath the content unscaled by fill and is masked with it; a group
// keeps its mask over its children. Effect rasters are made by the layer effects, so these nodes
// carry hand-made ones.
TEST(TileCompositingTest, EffectRastersGoBeneathContentAndUnderTheMask) {
  const TileGrid& grid = canvas();
  const auto raster = [&](const IRect& rect, const RGBA8& bytes) {
    return std::make_shared<const TileSet>(paintedRaster(grid, rect, bytes));
  };
  PlanNode white;
  white.raster = raster(kAll, kWhite);
  PlanNode shape;
  shape.raster = raster({100, 100, 100, 100}, kBlue);
  // Black at alpha 153 is a shadow of strength 0.6, reaching 10 pixels past the square on each
  // side. Over white it leaves 255 * 0.4 = 102, both at the rim and under the square at fill 0.
  shape.under = raster({90, 90, 120, 120}, {0, 0, 0, 153});
  shape.fill = 0;
  PlanNode masked = shape;
  masked.fill = 0.5f;
  // Half red over blue gives (0.5, 0, 0.5); fill 0.5 makes that (0.25, 0, 0.25) at alpha 0.5. The
  // shadow adds 0.6 * 0.5 = 0.3 to alpha, hence (64, 0, 64, 204).
  masked.overlay = PlanOverlay{1, 0, 0, 0.5f};
  // Hides columns 0 to 149 completely, content and shadow alike, so the white at (120, 150) stays
  // white.
  masked.mask = raster({0, 0, 150, 300}, {255, 255, 255, 255});
  PlanNode group;
  group.kind = LumatelLayerKind::group;
  group.opacity = 0.75f;
  group.mode = BlendMode::screen;
  group.children = {masked};
  // Half hides rows 0 to 119. The probe at row 180 lies below them, so the masked rows are checked
  // by the comparison with the reference alone.
  group.mask = raster({0, 0, 300, 120}, {128, 128, 128, 128});

  struct PlanCase {
    const char* name;
    std::vector<PlanNode> plan;
    std::pair<int, int> at;
    RGBA8 expected;
  };
  const PlanCase cases[] = {
      {"fill 0 keeps the shadow", {white, shape}, {150, 150}, {102, 102, 102, 255}},
      {"the shadow's rim", {white, shape}, {95, 95}, {102, 102, 102, 255}},
      {"masked content and effect", {white, masked}, {120, 150}, kWhite},
      {"a group's mask and mode", {white, group}, {180, 180}, kWhite},
      {"overlay at half fill over the shadow", {masked}, {180, 180}, {64, 0, 64, 204}},
  };
  for (const PlanCase& c : cases) {
    expectRendersAsReference(c.plan, grid, c.name);
    std::vector<std::uint8_t> tile(kTileBytes);
    LumatelRenderer::renderTile(0, c.plan, tile.data());
    // Tile 0 starts at the canvas origin, so canvas coordinates index it directly. Probe points
    // must therefore stay below kTileSize in both directions.
    const std::uint8_t* p = tile.data() + (c.at.second * kTileSize + c.at.first) * 4;
    EXPECT_TRUE(near({p[0], p[1], p[2], p[3]}, c.expected, 1)) << c.name;
  }
}

// ---- Random layer trees ---------------------------------------------------------------------

class TreeMaker {
 public:
  // All random choices come from this one generator, so the seed in a failure's label is what
  // rebuilds the tree. Adding or reordering draws changes the trees of later runs.
  explicit TreeMaker(std::uint64_t seed) : random_(seed) {}

  std::vector<LumatelLayer> tree(const TileGrid& grid, int count) {
    // The grid must be set before list() runs, because texture() reads it for each raster it
    // makes.
    grid_ = grid;
    left_ = count;
    return list(0);
  }

 private:
  // Layers until the count is used up; a group's list may end early.
  std::vector<LumatelLayer> list(int depth) {
    std::vector<LumatelLayer> layers;
    while (left_ > 0) {
      --left_;
      const double pick = random_.unit();
      // About 15 in 100 picks make a group, 20 an adjustment and the rest pixels. At depth 3 a
      // group pick falls through to an adjustment, which bounds the nesting.
      if (pick < 0.15 && depth < 3) {
        LumatelLayer group = groupLayerOf({});
        // With no layers left to spend this is 0 and the group stays empty, which is a case worth
        // rendering too.
        const int size = std::min(1 + below(3), left_);
        const int rest = left_ - size;
        // The group is lent a small budget and hands back what it does not use. With 9 left and
        // size 3, 6 are set aside; if the children stop after 1, 2 + 6 = 8 remain.
        left_ = size;
        group.children = list(depth + 1);
        left_ += rest;
        layers.push_back(settings(std::move(group)));
      } else if (pick < 0.35) {
        layers.push_back(settings(adjustmentLayerOf(adjustment())));
      } else {
        layers.push_back(settings(pixelLayerOf("Pixels", pixels())));
      }
      // Only nested lists may stop early; the outermost one goes on until the count is spent.
      if (depth > 0 && chance(0.2)) break;
    }
    return layers;
  }

  bool chance(double p) { return random_.unit() < p; }
  int below(int n) { return static_cast<int>(random_.unit() * n); }

  // Opacities of 0 and 1 and in between, even out of range as files may hold them.
  double fraction() {
    const double values[] = {0, 1, 1, 0.5, 0.37, 1.4, -0.2};
    // The argument of below() must match the length of the list above. 1 stands there twice and so
    // comes up twice as often as the others.
    return chance(0.5) ? values[below(7)] : random_.unit();
  }

  LumatelLayer settings(LumatelLayer layer) {
    layer.opacity = chance(0.4) ? 1 : fraction();
    layer.fillOpacity = chance(0.6) ? 1 : fraction();
    // The index is drawn from 0 to 18, so allCases must offer at least 19 modes; the 13 in
    // adjustment() sets the same condition for adjustment types.
    layer.blendMode = chance(0.5) ? BlendMode::normal : allCases<BlendMode>()[below(19)];
    layer.isVisible = !chance(0.1);
    // The flag may also fall on the lowest layer of a list, which then serves as a base.
    layer.isClipping = chance(0.25);
    if (chance(0.3)) {
      layer.mask = texture(true);
      layer.maskEnabled = !chance(0.2);
    }
    if (chance(0.15)) {
      layer.effects.overlayOn = true;
      // Braced initialisation evaluates from left to right, so the three draws go to red, green
      // and blue in a fixed order.
      layer.effects.overlayColor = RGBA{random_.unit(), random_.unit(), random_.unit(), 1};
      layer.effects.overlayOpacity = fraction();
    }
    return layer;
  }

  AdjustmentSpec adjustment() {
    AdjustmentSpec spec(allCases<AdjustmentType>()[below(13)]);
    spec.hue = random_.signedUnit() * 180;
    spec.saturation = random_.signedUnit() * 100;
    spec.lightness = random_.signedUnit() * 60;
    spec.colorize = chance(0.3);
    spec.balance[0][0] = random_.signedUnit() * 100;
    spec.balance[1][2] = random_.signedUnit() * 100;
    spec.vibrance = random_.signedUnit() * 100;
    spec.bwTint = chance(0.5);
    spec.posterizeLevels = 2 + below(6);
    spec.thresholdLevel = random_.unit() * 255;
    spec.exposure = random_.signedUnit();
    spec.stops = {{0, RGBA{0, 0, 0.5, 1}}, {1, RGBA{1, 0.8, 0, 1}}};
    return spec;
  }

  TileSet pixels() { return texture(false); }

  // Tiles present or absent by chance; pixels opaque, half transparent, transparent and, now and
  // then, malformed (colour above alpha).
  TileSet texture(bool mask) {
    // One draw seeds the whole texture. Each pixel is then computed from this seed and its
    // position, so the generator does not advance with the picture's size.
    const std::uint64_t seed = random_.next();
    // Holds one flag per tile, so the grid may have at most 64 tiles.
    bool present[64];
    for (int t = 0; t < grid_.count(); ++t) present[t] = !chance(0.3);
    // Style 0 is opaque, 1 has random alpha, and 2 adds fully transparent blocks of 7 by 5 pixels
    // to random alpha.
    const int style = below(3);
    return rasterOf(grid_, [&](int x, int y) -> RGBA8 {
      if (!present[grid_.index(x, y)]) return {0, 0, 0, 0};
      std::uint64_t h = (seed ^ (static_cast<std::uint64_t>(y) << 20 ^ x)) * 0x9E3779B97F4A7C15ull;
      // The low bits of a product depend only on the low bits of its factors, so higher bits are
      // folded down before bytes are taken from there.
      h ^= h >> 29;
      const auto byte = [&](int shift) { return static_cast<std::uint8_t>(h >> shift); };
      std::uint8_t a = style == 0 ? 255 : byte(0);
      if (style == 2 && (x / 7 + y / 5) % 3 == 0) a = 0;
      if (mask) return {a, a, a, a};
      // True for about one pixel in 16. Its colour bytes are then used as they are and may exceed
      // alpha, even where alpha is 0.
      const bool malformed = (h >> 60) == 0;
      const auto colour = [&](int shift) {
        // Scaling by alpha keeps the byte at or below it: 200 at alpha 100 becomes 20000 / 255 =
        // 78.
        return malformed ? byte(shift) : static_cast<std::uint8_t>(byte(shift) * a / 255);
      };
      return {colour(8), colour(16), colour(24), a};
    });
  }

  SeededRandom random_;
  TileGrid grid_;
  int left_ = 0;
};

// Each tree is compared with the reference, flattened with and without a limit on concurrency,
// checked for colour above alpha, and read back pixel by pixel at a few points.
TEST(TileCompositingTest, RandomTreesRenderAsDefinedOnAnyNumberOfThreads) {
  // Two tiles side by side, the second cut to 44 columns; few rows keep the reference quick.
  constexpr int kWidth = 300, kHeight = 24;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    const std::string label = "tree " + std::to_string(seed);
    LumatelDocument document(kWidth, kHeight, 72,
                             TreeMaker(seed).tree(TileGrid(kWidth, kHeight), 10), std::nullopt);
    const std::vector<PlanNode> plan =
        LumatelRenderer::plan(document.layers(), document.grid(), document.cache());
    expectRendersAsReference(plan, document.grid(), label);
    // A failure inside the helper does not end this test, so it is asked for here to stop at the
    // first bad tree. The ASSERTs below return by themselves.
    if (HasFailure()) return;

    const RGBABuffer all = LumatelRenderer::flatten(document);
    // Declared outside the block so the picture outlives the limit, which is destroyed before the
    // comparison.
    RGBABuffer one(1, 1);
    {
      ConcurrencyLimit limit(1);
      one = LumatelRenderer::flatten(document);
    }
    ASSERT_EQ(one.fingerprint(), all.fingerprint()) << label;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const RGBA8 p = all.pixel(x, y);
        ASSERT_TRUE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]) << label << " at " << x;
      }
    }
    // The points are the first pixel, the last pixel of the first tile's visible part, the first
    // column of the second tile and the last column of the canvas.
    for (const auto& [x, y] : {std::pair{0, 0}, {255, 23}, {256, 7}, {299, 12}}) {
      ASSERT_EQ(LumatelRenderer::pixel(document, x, y), all.pixel(x, y)) << label;
    }
  }
}

}  // namespace
}  // namespace lumatel
