#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>

#include "engine/core/LumatelCI.h"
#include "engine/core/SeededRandom.h"
#include "engine/document/LayerEffects.h"
#include "platform/imagefx/FxFilter.h"
#include "platform/imagefx/GaussianBlur.h"
#include "platform/imagefx/Morphology.h"
#include "platform/imagefx/SourceOver.h"
#include "platform/imagefx/Translation.h"

namespace lumatel {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// A layer whose pixel (x, y) has the premultiplied bytes paint(x, y).
TileSet layerOf(int width, int height, const std::function<RGBA8(int, int)>& paint) {
  RGBABuffer buffer(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) std::memcpy(buffer.row(y) + x * 4, paint(x, y).data(), 4);
  }
  return TileSet::from(buffer);
}

// An opaque black rectangle on a transparent canvas.
TileSet rectangleLayer(int width, int height, const IRect& r) {
  return layerOf(width, height, [&](int x, int y) {
    const bool inside = x >= r.x && x < r.maxX() && y >= r.y && y < r.maxY();
    return inside ? RGBA8{0, 0, 0, 255} : RGBA8{0, 0, 0, 0};
  });
}

EffectsSpec noEffects() { return EffectsSpec{}; }

EffectsSpec hardShadow(double angle, double distance) {
  EffectsSpec e;
  e.shadowOn = true;
  e.shadowAngle = angle;
  e.shadowDistance = distance;
  e.shadowBlur = 0;
  e.shadowOpacity = 1;
  return e;
}

// The chain as the effects are specified, step by step through the image-effects layer over
// the whole canvas: the reference the plane-and-bounds path must reproduce.
FxImage colourMatrix(const FxImage& image, const FxVector4& alpha, const FxVector4& bias) {
  FxFilter filter = *FxFilter::named("CIColorMatrix");
  filter.setInputImage(image);
  for (const char* key : {"inputRVector", "inputGVector", "inputBVector"}) {
    filter.setValue(key, FxVector4{0, 0, 0, 0});
  }
  filter.setValue("inputAVector", alpha);
  filter.setValue("inputBiasVector", bias);
  return *filter.outputImage();
}

FxImage coloured(const FxImage& image, const RGBA& colour, double k) {
  return colourMatrix(image, {0, 0, 0, k}, {colour.r, colour.g, colour.b, 0});
}

std::optional<TileSet> wholeCanvasChain(const TileSet& raster, const EffectsSpec& e) {
  if (!e.shadowOn && !e.strokeOn && !e.glowOn) return std::nullopt;
  if (!raster.contentBounds()) return std::nullopt;
  const int W = raster.grid().width(), H = raster.grid().height();
  const FxRect canvas{0, 0, W, H};
  const FxImage silhouette =
      colourMatrix(LumatelCI::image(raster.toBuffer()), {0, 0, 0, 1}, {0, 0, 0, 0});
  std::vector<FxImage> parts;
  if (e.shadowOn) {
    const double theta = e.shadowAngle * std::numbers::pi / 180;
    FxImage shadow = silhouette.clampedToExtent();
    if (e.shadowBlur > 0.3) shadow = gaussianBlur(shadow, e.shadowBlur * 0.5);
    shadow = translated(shadow.cropped(canvas), -std::cos(theta) * e.shadowDistance,
                        -std::sin(theta) * e.shadowDistance);
    parts.push_back(coloured(shadow, e.shadowColor, e.shadowOpacity));
  }
  if (e.glowOn) {
    FxImage glow = silhouette.clampedToExtent();
    // Clamped again: the dilation's output stops at the raster it extends.
    if (e.glowSize > 1) glow = morphologyMaximum(glow, e.glowSize / 3).clampedToExtent();
    glow = gaussianBlur(glow, std::max(e.glowSize * 0.5, 0.5)).cropped(canvas);
    parts.push_back(coloured(glow, e.glowColor, e.glowOpacity));
  }
  if (e.strokeOn && e.strokeWidth > 0) {
    const FxImage stroke =
        morphologyMaximum(silhouette.clampedToExtent(), e.strokeWidth).cropped(canvas);
    parts.push_back(coloured(stroke, e.strokeColor, 1));
  }
  if (parts.empty()) return std::nullopt;
  FxImage stack = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) stack = sourceOver(parts[i], stack);
  return TileSet::from(LumatelCI::render(stack, W, H));
}

// Empty when the two agree on presence, grid, which tiles are absent and every byte; otherwise
// what differs first.
std::string difference(const std::optional<TileSet>& actual,
                       const std::optional<TileSet>& expected) {
  if (actual.has_value() != expected.has_value()) {
    return actual ? "a raster where none was expected" : "none where a raster was expected";
  }
  if (!actual) return "";
  if (!(actual->grid() == expected->grid())) return "another grid";
  for (int i = 0; i < actual->grid().count(); ++i) {
    const TilePtr& a = actual->tile(i);
    const TilePtr& b = expected->tile(i);
    if (!a || !b) {
      if (a || b) return "tile " + std::to_string(i) + (a ? " present" : " absent");
      continue;
    }
    for (std::size_t k = 0; k < kTileBytes; ++k) {
      if (a->pixels()[k] == b->pixels()[k]) continue;
      const IRect r = actual->grid().rect(i);
      const std::size_t pixel = k / 4;
      std::ostringstream out;
      out << "pixel (" << r.x + static_cast<std::int64_t>(pixel % kTileSize) << ", "
          << r.y + static_cast<std::int64_t>(pixel / kTileSize) << ") channel " << k % 4 << ": "
          << int{a->pixels()[k]} << " instead of " << int{b->pixels()[k]};
      return out.str();
    }
  }
  return "";
}

// The bounding box of the pixels with alpha and their alpha-weighted centre.
struct Footprint {
  IRect box;
  double cx = 0, cy = 0;
  int count = 0;  // pixels with alpha
};

Footprint footprintOf(const TileSet& set) {
  Footprint f;
  double total = 0;
  for (int y = 0; y < set.grid().height(); ++y) {
    for (int x = 0; x < set.grid().width(); ++x) {
      const int a = set.alpha(x, y);
      if (a == 0) continue;
      f.box = f.box.unionWith(IRect{x, y, 1, 1});
      f.cx += (x + 0.5) * a;
      f.cy += (y + 0.5) * a;
      total += a;
      ++f.count;
    }
  }
  if (total > 0) {
    f.cx /= total;
    f.cy /= total;
  }
  return f;
}

TEST(LayerEffectsTest, WhenThereIsNothingToDraw) {
  const TileSet square = rectangleLayer(64, 48, {10, 10, 20, 20});
  // A tile that is present but wholly transparent, with colour bytes left in it.
  const TileSet invisible = layerOf(64, 48, [](int, int) { return RGBA8{9, 9, 9, 0}; });
  EffectsSpec overlayOnly = noEffects();
  overlayOnly.overlayOn = true;
  EffectsSpec shadow = noEffects();
  shadow.shadowOn = true;
  const auto strokeOfWidth = [](double width) {
    EffectsSpec e;
    e.strokeOn = true;
    e.strokeWidth = width;
    return e;
  };
  struct Case {
    const char* name;
    const TileSet& raster;
    EffectsSpec effects;
  };
  const Case cases[] = {
      {"all effects off", square, noEffects()},
      {"only the colour overlay on", square, overlayOnly},
      {"a raster without visible pixels", invisible, shadow},
      {"an empty grid", TileSet(TileGrid(0, 0)), shadow},
      {"only a stroke of width 0", square, strokeOfWidth(0)},
      {"only a stroke of negative width", square, strokeOfWidth(-2)},
      {"only a stroke of width NaN", square, strokeOfWidth(kNaN)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(LayerEffects::under(c.raster, c.effects)) << c.name;
  }
}

TEST(LayerEffectsTest, StrokeIsAnOpaqueRingOfItsWidthAroundAndUnderTheContent) {
  const TileSet square = rectangleLayer(60, 60, {20, 20, 10, 10});
  EffectsSpec e;
  e.strokeOn = true;
  e.strokeWidth = 3;
  e.strokeColor = {0.2, 0.4, 0.6, 0.1};  // its alpha is not used
  const std::optional<TileSet> stroke = LayerEffects::under(square, e);
  ASSERT_TRUE(stroke);
  const RGBA8 ink{51, 102, 153, 255}, none{0, 0, 0, 0};
  struct Probe {
    int x, y;
    RGBA8 expected;
  };
  const Probe probes[] = {
      {25, 25, ink}, {17, 25, ink},  {16, 25, none}, {32, 25, ink},  {33, 25, none},
      {25, 17, ink}, {25, 16, none}, {18, 18, ink},  {17, 17, none},  // corners: a round disc
      {31, 31, ink}, {32, 32, none},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(stroke->pixel(p.x, p.y), p.expected) << p.x << "," << p.y;
  }
}

TEST(LayerEffectsTest, ShadowFallsAwayFromTheLight) {
  // One opaque pixel at (40, 40), its centre at (40.5, 40.5).
  const TileSet dot = rectangleLayer(96, 80, {40, 40, 1, 1});
  struct Case {
    const char* name;
    EffectsSpec effects;
    double cx, cy;  // where the shadow's centre lies
    int pixels;     // how many pixels it covers; 0 to leave unchecked
  };
  EffectsSpec softened = hardShadow(90, 8);
  softened.shadowBlur = 1;
  const Case cases[] = {
      {"135 degrees: down and to the right", hardShadow(135, 8), 40.5 + 4 * std::numbers::sqrt2,
       40.5 + 4 * std::numbers::sqrt2, 4},
      {"90 degrees: straight down, exactly", hardShadow(90, 8), 40.5, 48.5, 1},
      {"0 degrees: to the left, exactly", hardShadow(0, 8), 32.5, 40.5, 1},
      {"blur 0.3 stays hard",
       [] {
         EffectsSpec e = hardShadow(90, 8);
         e.shadowBlur = 0.3;
         return e;
       }(),
       40.5, 48.5, 1},
      // Sigma 0.155 weighs the neighbours by e^-20.8, below a byte; sigma 0.31 would not.
      {"blur 0.31 blurs with sigma 0.155",
       [] {
         EffectsSpec e = hardShadow(90, 8);
         e.shadowBlur = 0.31;
         return e;
       }(),
       40.5, 48.5, 1},
      {"blur 1 spreads it", softened, 40.5, 48.5, 0},
  };
  for (const Case& c : cases) {
    const std::optional<TileSet> shadow = LayerEffects::under(dot, c.effects);
    ASSERT_TRUE(shadow) << c.name;
    const Footprint f = footprintOf(*shadow);
    EXPECT_NEAR(f.cx, c.cx, 0.02) << c.name;
    EXPECT_NEAR(f.cy, c.cy, 0.02) << c.name;
    if (c.pixels > 0) {
      EXPECT_EQ(f.count, c.pixels) << c.name;
    } else {
      EXPECT_GT(f.count, 1) << c.name;
    }
  }
  // Exact moves keep the full strength in one pixel.
  EXPECT_EQ(LayerEffects::under(dot, hardShadow(90, 8))->pixel(40, 48), (RGBA8{0, 0, 0, 255}));
}

TEST(LayerEffectsTest, ShadowColourAlphaIsIgnoredAndOpacityRules) {
  const TileSet dot = rectangleLayer(32, 32, {10, 10, 1, 1});
  EffectsSpec e = hardShadow(90, 0);
  e.shadowColor = {1, 0, 0, 0};
  e.shadowOpacity = 0.5;
  EXPECT_EQ(LayerEffects::under(dot, e)->pixel(10, 10), (RGBA8{128, 0, 0, 128}));
}

TEST(LayerEffectsTest, GlowGrowsBySizeOverThreeAndBlursByHalfTheSize) {
  // A large opaque square: its left edge at x = 100, rows through the middle at y = 100.
  const TileSet square = rectangleLayer(200, 200, {100, 60, 80, 80});
  const auto glowOf = [&](double size) {
    EffectsSpec e;
    e.glowOn = true;
    e.glowSize = size;
    e.glowOpacity = 1;
    return *LayerEffects::under(square, e);
  };
  // Size 12: the edge moves out by 4 to x = 96, then a blur of sigma 6 makes the step a normal
  // distribution's curve around it: 255 Phi(d / 6) at a pixel centre d inside it.
  const TileSet large = glowOf(12);
  EXPECT_NEAR(large.alpha(96, 100), 136, 2);   // d = 0.5
  EXPECT_NEAR(large.alpha(95, 100), 119, 2);   // d = -0.5
  EXPECT_NEAR(large.alpha(100, 100), 197, 2);  // d = 4.5
  // Size 1: no growth, sigma 0.5: about 11 % of a step leaks one pixel out, nothing two.
  const TileSet small = glowOf(1);
  EXPECT_NEAR(small.alpha(100, 100), 228, 3);
  EXPECT_NEAR(small.alpha(99, 100), 27, 3);
  EXPECT_LE(small.alpha(98, 100), 1);
}

TEST(LayerEffectsTest, ContentAtTheCanvasEdgeKeepsItsStrengthAndNothingLeavesTheCanvas) {
  // Content along the left, top and bottom edges of a canvas whose tiles reach past its right
  // and bottom edges.
  const TileSet left = rectangleLayer(300, 270, {0, 0, 120, 270});
  EffectsSpec e;
  e.shadowOn = true;
  e.shadowDistance = 0;
  e.shadowOpacity = 1;
  e.glowOn = true;
  e.glowOpacity = 1;
  e.strokeOn = true;
  e.strokeWidth = 40;
  e.strokeColor = {0, 0, 1, 1};
  for (const bool glowOnly : {false, true}) {
    EffectsSpec effects = e;
    effects.shadowOn = effects.strokeOn = !glowOnly;
    const std::optional<TileSet> out = LayerEffects::under(left, effects);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->grid(), left.grid());
    for (const int y : {0, 135, 269}) EXPECT_EQ(out->alpha(0, y), 255) << y << " " << glowOnly;
  }
  const std::optional<TileSet> out = LayerEffects::under(left, e);
  for (int i = 0; i < out->grid().count(); ++i) {
    const TilePtr& tile = out->tile(i);
    if (!tile) continue;
    const IRect r = out->grid().rect(i);
    for (int y = 0; y < kTileSize; ++y) {
      for (int x = 0; x < kTileSize; ++x) {
        if (x < r.w && y < r.h) continue;
        ASSERT_EQ(tile->row(y)[x * 4 + 3], 0) << "tile " << i << " at " << x << "," << y;
      }
    }
  }
}

// Random shapes of random colours and alphas, one at each edge and corner of the canvas and one
// inside, with random settings of all three effects: the plane-and-bounds path must give the
// whole-canvas chain's bytes.
TEST(LayerEffectsTest, RegionPathEqualsTheWholeCanvasChain) {
  constexpr int W = 600, H = 500;
  SeededRandom random(21);
  const auto between = [&](double lo, double hi) { return lo + (hi - lo) * random.unit(); };
  const auto anyColour = [&] {
    return RGBA{between(-0.2, 1.2), between(0, 1), between(0, 1), between(0, 1)};
  };
  for (int trial = 0; trial < 30; ++trial) {
    // Anchors at the nine places of a three-by-three grid over the canvas.
    const int spot = trial % 10;
    const int ax = spot < 9 ? (spot % 3) * W / 2 : W / 3;
    const int ay = spot < 9 ? (spot / 3) * H / 2 : H / 3;
    const double rx = between(3, 40), ry = between(3, 40);
    const bool ellipse = random.unit() < 0.5;
    const std::uint8_t alpha = static_cast<std::uint8_t>(between(40, 256));
    const RGBA8 ink{static_cast<std::uint8_t>(alpha / 2), 0, alpha, alpha};
    const TileSet layer = layerOf(W, H, [&](int x, int y) {
      const double u = (x + 0.5 - ax) / rx, v = (y + 0.5 - ay) / ry;
      const bool inside = ellipse ? u * u + v * v <= 1 : std::abs(u) <= 1 && std::abs(v) <= 1;
      // A soft rim where the shape is an ellipse, so edges carry every alpha.
      if (!inside) return RGBA8{0, 0, 0, 0};
      if (ellipse && u * u + v * v > 0.8) return RGBA8{0, 0, 50, 50};
      return ink;
    });
    EffectsSpec e;
    e.shadowOn = random.unit() < 0.8;
    e.shadowColor = anyColour();
    e.shadowOpacity = between(0.2, 1);
    e.shadowAngle = trial % 4 == 0 ? 90 * (trial / 4) : between(-360, 360);
    e.shadowDistance = trial % 3 == 0 ? std::round(between(0, 30)) : between(0, 60);
    e.shadowBlur = trial % 5 == 0 ? 0 : between(0, trial % 2 ? 12 : 40);
    e.glowOn = random.unit() < 0.7;
    e.glowColor = anyColour();
    e.glowOpacity = between(0.2, 1);
    e.glowSize = between(0.5, trial % 2 ? 20 : 50);
    e.strokeOn = random.unit() < 0.7;
    e.strokeColor = anyColour();
    e.strokeWidth = between(-1, 12);
    const std::string failure =
        difference(LayerEffects::under(layer, e), wholeCanvasChain(layer, e));
    EXPECT_EQ(failure, "") << "trial " << trial << ": shadow " << e.shadowOn << " angle "
                           << e.shadowAngle << " distance " << e.shadowDistance << " blur "
                           << e.shadowBlur << ", glow " << e.glowOn << " size " << e.glowSize
                           << ", stroke " << e.strokeOn << " width " << e.strokeWidth;
  }
}

// Settings read from files may be anything: each bad value acts as the value it stands for.
TEST(LayerEffectsTest, BadSettingsActAsTheirSafeValues) {
  const TileSet layer = rectangleLayer(128, 96, {30, 20, 40, 30});
  EffectsSpec base;
  base.shadowOn = true;
  base.glowOn = true;
  base.strokeOn = true;
  const auto with = [&](const std::function<void(EffectsSpec&)>& change) {
    EffectsSpec e = base;
    change(e);
    return e;
  };
  struct Case {
    const char* name;
    EffectsSpec bad, same;
  };
  const Case cases[] = {
      {"NaN distance", with([](EffectsSpec& e) { e.shadowDistance = kNaN; }),
       with([](EffectsSpec& e) { e.shadowDistance = 0; })},
      {"infinite distance", with([](EffectsSpec& e) { e.shadowDistance = -kInfinity; }),
       with([](EffectsSpec& e) { e.shadowDistance = 0; })},
      {"NaN angle", with([](EffectsSpec& e) { e.shadowAngle = kNaN; }),
       with([](EffectsSpec& e) { e.shadowAngle = 0; })},
      {"infinite angle", with([](EffectsSpec& e) { e.shadowAngle = kInfinity; }),
       with([](EffectsSpec& e) { e.shadowAngle = 0; })},
      {"NaN blur", with([](EffectsSpec& e) { e.shadowBlur = kNaN; }),
       with([](EffectsSpec& e) { e.shadowBlur = 0; })},
      {"infinite blur", with([](EffectsSpec& e) { e.shadowBlur = kInfinity; }),
       with([](EffectsSpec& e) { e.shadowBlur = 2 * kMaxGaussianSigma; })},
      {"infinite stroke", with([](EffectsSpec& e) { e.strokeWidth = kInfinity; }),
       with([](EffectsSpec& e) { e.strokeWidth = kMaxMorphologyRadius; })},
      {"colours beyond 0...1", with([](EffectsSpec& e) {
         e.strokeColor = {2, -1, 0.5, 7};
         e.glowColor = {-3, 4, kNaN, 1};
       }),
       with([](EffectsSpec& e) {
         e.strokeColor = {1, 0, 0.5, 1};
         e.glowColor = {0, 1, 0, 1};
       })},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(difference(LayerEffects::under(layer, c.bad), LayerEffects::under(layer, c.same)), "")
        << c.name;
  }

  // A NaN glow size neither grows nor blurs: the glow is the silhouette at its opacity.
  EffectsSpec glowOnly;
  glowOnly.glowOn = true;
  glowOnly.glowSize = kNaN;
  glowOnly.glowOpacity = 1;
  const Footprint glow = footprintOf(*LayerEffects::under(layer, glowOnly));
  EXPECT_EQ(glow.box, (IRect{30, 20, 40, 30}));

  // A huge distance moves the shadow off the canvas: a raster with nothing in it.
  EffectsSpec far = hardShadow(30, 1e300);
  const std::optional<TileSet> gone = LayerEffects::under(layer, far);
  ASSERT_TRUE(gone);
  EXPECT_TRUE(gone->isEmpty());
  EXPECT_EQ(difference(gone, wholeCanvasChain(layer, far)), "");
}

}  // namespace
}  // namespace lumatel
