/*
 * Pins down the filter catalogue, then checks how parameter values become filter inputs and what
 * the filters do to generated pictures. The tables are compared by position, and later tests index
 * FilterCatalog::all() directly, so inserting or moving an entry affects several of them. Pictures
 * come from busyBuffer, and fingerprints stand in for whole-picture comparisons. The last tests
 * cover LumatelCI, which carries buffers and masks to filter images and back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>

#include "engine/core/FilterCatalog.h"
#include "engine/core/LumatelCI.h"
#include "engine/core/PixelLimits.h"
#include "engine/core/SeededRandom.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using Kind = FilterParam::Kind;

TEST(FilterCatalogTest, TheTwentyThreeEntries) {
  using C = FilterCategory;
  struct Case {
    const char* id;
    const char* name;
    FilterCategory category;
    const char* ciName;
    bool clampEdges;
    const char* help;
  };
  const Case cases[] = {
      {"gaussian", "Gaussian Blur", C::blur, "CIGaussianBlur", true,
       "Soft, even blur in every direction."},
      {"box", "Box Blur", C::blur, "CIBoxBlur", true, "Quick square averaging blur."},
      {"disc", "Lens (Disc) Blur", C::blur, "CIDiscBlur", true,
       "Out-of-focus lens look with round highlights."},
      {"motion", "Motion Blur", C::blur, "CIMotionBlur", true,
       "Streaks in one direction, like a fast pan."},
      {"zoom", "Radial Zoom Blur", C::blur, "CIZoomBlur", true, "Zooms out from a center point."},
      {"median", "Median", C::noise, "CIMedianFilter", true,
       "Removes single-pixel specks and dust while keeping edges."},
      {"reduceNoise", "Reduce Noise", C::noise, "CINoiseReduction", true,
       "Smooths grain and color noise, keeping edges crisp."},
      {"addNoise", "Add Noise / Film Grain", C::noise, "QaroAddNoise", false,
       "Adds even grain, e.g. to match a film look or hide banding."},
      {"unsharp", "Unsharp Mask", C::sharpen, "CIUnsharpMask", true,
       "Classic sharpening: raises contrast along edges."},
      {"sharpenDetail", "Sharpen Detail", C::sharpen, "CISharpenLuminance", true,
       "Sharpens brightness only, so colors don't fringe."},
      {"twirl", "Twirl", C::distort, "CITwirlDistortion", true,
       "Spins the picture around a point."},
      {"bump", "Pinch / Bulge", C::distort, "CIBumpDistortion", true,
       "Pushes the middle outward (bulge) or inward (pinch)."},
      {"vortex", "Vortex", C::distort, "CIVortexDistortion", true, "A strong whirlpool spin."},
      {"splash", "Circle Splash", C::distort, "CICircleSplashDistortion", true,
       "Streaks the outside of a circle outward."},
      {"pixelate", "Pixelate", C::stylize, "CIPixellate", true,
       "Big square pixels (also hides faces or plates)."},
      {"hexagon", "Hexagon Pixelate", C::stylize, "CIHexagonalPixellate", true,
       "Honeycomb mosaic."},
      {"crystallize", "Crystallize", C::stylize, "CICrystallize", true, "Stained-glass polygons."},
      {"pointillize", "Pointillize", C::stylize, "CIPointillize", true, "Painted dots."},
      {"edges", "Find Edges", C::stylize, "CIEdges", true, "Glowing outlines on black."},
      {"edgeWork", "Ink Sketch", C::stylize, "CIEdgeWork", true,
       "Black-and-white woodcut / ink drawing."},
      {"comic", "Comic", C::stylize, "CIComicEffect", true, "Bold outlines and halftone shading."},
      {"bloom", "Bloom (Soft Glow)", C::stylize, "CIBloom", true,
       "Dreamy glow from the bright areas."},
      {"vignette", "Vignette", C::stylize, "CIVignette", false,
       "Darkens (or lightens, below 0) the corners."},
  };
  const auto& all = FilterCatalog::all();
  // Fatal on purpose: the loop below reads cases[i] for each catalogue entry and would run past
  // the array if the catalogue were longer.
  ASSERT_EQ(all.size(), std::size(cases));
  std::set<std::string> ids;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = cases[i];
    const FilterDef& def = all[i];
    EXPECT_EQ(def.id, c.id) << i;
    EXPECT_EQ(def.name, c.name) << i;
    EXPECT_EQ(def.category, c.category) << c.id;
    EXPECT_EQ(def.ciName, c.ciName) << c.id;
    EXPECT_EQ(def.clampEdges, c.clampEdges) << c.id;
    EXPECT_EQ(def.help, c.help) << c.id;
    // An id must start with a small letter and contain letters alone. The casts are needed because
    // the character functions are undefined for negative char values.
    const bool lowerCamelCase = std::islower(static_cast<unsigned char>(def.id[0])) &&
                                std::all_of(def.id.begin(), def.id.end(), [](char ch) {
                                  return std::isalpha(static_cast<unsigned char>(ch));
                                });
    EXPECT_TRUE(lowerCamelCase) << def.id;
    ids.insert(def.id);
    std::set<std::string> keys;
    for (const FilterParam& p : def.params) keys.insert(p.id);
    // The set drops repeats, so equal sizes mean that no parameter id occurs twice in the entry.
    // Values are looked up by that id, and two parameters sharing one could not be set apart.
    EXPECT_EQ(keys.size(), def.params.size()) << c.id;
  }
  EXPECT_EQ(ids.size(), all.size());
}

TEST(FilterCatalogTest, ParametersInDisplayOrder) {
  struct Case {
    // Position of the filter in FilterCatalog::all(); rows with the same number belong to one
    // filter, and their sequence is the expected display order.
    int entry;
    const char* id;
    double min, max, def;
    Kind kind;
    const char* label;  // a caption to check whole, or its required start and unit
  };
  const Case cases[] = {
      {0, "inputRadius", 0, 200, 8, Kind::scalar, "Radius (px)"},
      {1, "inputRadius", 1, 100, 10, Kind::scalar, "Radius (px)"},
      {2, "inputRadius", 1, 100, 8, Kind::scalar, "Radius (px)"},
      {3, "inputRadius", 1, 200, 20, Kind::scalar, "Distance (px)"},
      {3, "inputAngle", -180, 180, 0, Kind::angle, "Angle (°)"},
      {4, "inputAmount", 0, 100, 20, Kind::scalar, "Amount"},
      {4, "cx", 0, 100, 50, Kind::centerX, "Center X (%)"},
      {4, "cy", 0, 100, 50, Kind::centerY, "Center Y (%)"},
      {6, "inputNoiseLevel", 0, 0.1, 0.03, Kind::scalar, "Strength"},
      {6, "inputSharpness", 0, 2, 0.4, Kind::scalar, "Keep detail"},
      {7, "amount", 0, 100, 12, Kind::scalar, "Amount (%)"},
      {7, "mono", 0, 1, 1, Kind::toggle, "Monochromatic"},
      {8, "inputRadius", 0.1, 50, 2.5, Kind::scalar, "Radius (px)"},
      {8, "inputIntensity", 0, 5, 0.8, Kind::scalar, "Amount"},
      {9, "inputSharpness", 0, 2, 0.6, Kind::scalar, "Amount"},
      {9, "inputRadius", 0.5, 20, 1.7, Kind::scalar, "Radius (px)"},
      {10, "cx", 0, 100, 50, Kind::centerX, "Center X (%)"},
      {10, "cy", 0, 100, 50, Kind::centerY, "Center Y (%)"},
      {10, "inputRadius", 10, 2000, 300, Kind::scalar, "Radius (px)"},
      {10, "inputAngle", -720, 720, 180, Kind::angle, "Angle (°)"},
      {11, "cx", 0, 100, 50, Kind::centerX, "Center X (%)"},
      {11, "cy", 0, 100, 50, Kind::centerY, "Center Y (%)"},
      {11, "inputRadius", 10, 2000, 300, Kind::scalar, "Radius (px)"},
      {11, "inputScale", -1, 1, 0.5, Kind::scalar, "Amount (− pinch, + bulge)"},
      {12, "cx", 0, 100, 50, Kind::centerX, "Center X (%)"},
      {12, "cy", 0, 100, 50, Kind::centerY, "Center Y (%)"},
      {12, "inputRadius", 10, 2000, 300, Kind::scalar, "Radius (px)"},
      {12, "inputAngle", -3600, 3600, 360, Kind::angle, "Turns (°)"},
      {13, "cx", 0, 100, 50, Kind::centerX, "Center X (%)"},
      {13, "cy", 0, 100, 50, Kind::centerY, "Center Y (%)"},
      {13, "inputRadius", 10, 2000, 150, Kind::scalar, "Radius (px)"},
      {14, "inputScale", 1, 200, 12, Kind::scalar, "Block size (px)"},
      {15, "inputScale", 1, 200, 14, Kind::scalar, "Cell size (px)"},
      {16, "inputRadius", 1, 200, 16, Kind::scalar, "Cell size (px)"},
      {17, "inputRadius", 1, 100, 8, Kind::scalar, "Dot size (px)"},
      {18, "inputIntensity", 0, 20, 4, Kind::scalar, "Intensity"},
      {19, "inputRadius", 0.5, 20, 3, Kind::scalar, "Line width (px)"},
      {21, "inputRadius", 0, 100, 10, Kind::scalar, "Radius (px)"},
      {21, "inputIntensity", 0, 2, 0.6, Kind::scalar, "Intensity"},
      {22, "inputIntensity", -1, 2, 0.8, Kind::scalar, "Intensity"},
      {22, "inputRadius", 0, 2, 1, Kind::scalar, "Size"},
  };
  // One list per catalogue entry, empty until a row names it. Filters without rows are therefore
  // expected to have no parameters, and an entry number beyond the catalogue would write outside
  // the vector.
  std::vector<std::vector<FilterParam>> expected(FilterCatalog::all().size());
  for (const Case& c : cases) {
    // The label moves ahead of the numbers here, unlike in the Case rows.
    expected[c.entry].emplace_back(c.id, c.label, c.min, c.max, c.def, c.kind);
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Comparing whole lists catches a missing, additional or reordered parameter as well as a
    // changed value.
    EXPECT_EQ(FilterCatalog::all()[i].params, expected[i]) << FilterCatalog::all()[i].id;
  }
  EXPECT_TRUE(FilterCatalog::all()[5].params.empty());
  EXPECT_TRUE(FilterCatalog::all()[20].params.empty());
}

TEST(FilterCatalogTest, LookUpAndDefaults) {
  // Compares addresses: the look-up returns the catalogue's own entry and not a copy. It is also
  // case-sensitive, so the display name finds nothing.
  EXPECT_EQ(FilterCatalog::named("gaussian"), &FilterCatalog::all()[0]);
  EXPECT_EQ(FilterCatalog::named("Gaussian"), nullptr);
  EXPECT_EQ(FilterCatalog::named(""), nullptr);
  EXPECT_EQ(FilterCatalog::named("vignette"), &FilterCatalog::all()[22]);
  EXPECT_EQ(FilterCatalog::all()[4].defaults(),
            (FilterValues{{"inputAmount", 20}, {"cx", 50}, {"cy", 50}}));
  EXPECT_TRUE(FilterCatalog::all()[5].defaults().empty());

  const auto cases = allCases<FilterCategory>();
  ASSERT_EQ(cases.size(), 5u);
  const char* titles[] = {"Blur", "Sharpen", "Noise", "Distort", "Stylize"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(rawValue(cases[i]), titles[i]);
    // The title must lead back to the same category. Titles are matched exactly, which is why the
    // lower-case form below is refused.
    EXPECT_EQ(enumFromRawValue<FilterCategory>(titles[i]), cases[i]);
  }
  EXPECT_FALSE(enumFromRawValue<FilterCategory>("blur"));
}

TEST(FilterCatalogTest, InputsAFilterRunSets) {
  const FilterDef& motion = *FilterCatalog::named("motion");
  // With no values given, each input falls back to the default of its parameter.
  EXPECT_EQ(FilterCatalog::filterInputs(motion, {}, 10, 10),
            (std::vector<FilterInput>{{"inputRadius", 20.0}, {"inputAngle", 0.0}}));
  const auto turned = FilterCatalog::filterInputs(motion, {{"inputAngle", 90}}, 10, 10);
  // Angles are given in degrees and reach the filter in radians, so 90 becomes half of pi. The
  // angle is at index 1 because the inputs follow the order of the parameters.
  EXPECT_EQ(std::get<double>(turned[1].value), 1.5707963267948966);
  // Values are passed as given, beyond the slider's range too; unknown keys are ignored.
  EXPECT_EQ(FilterCatalog::filterInputs(motion, {{"inputRadius", 900}, {"other", 1}}, 10, 10)[0],
            (FilterInput{"inputRadius", 900.0}));

  const FilterDef& zoom = *FilterCatalog::named("zoom");
  // The two centre percentages merge into one point, and y is flipped because the filter measures
  // it from the bottom. In a picture 100 high, cy 0 means the top edge and gives y = 100; cy 75
  // gives 25.
  EXPECT_EQ(FilterCatalog::filterInputs(zoom, {{"cx", 50}, {"cy", 0}}, 200, 100),
            (std::vector<FilterInput>{{"inputAmount", 20.0}, {"inputCenter", PointF{100, 100}}}));
  EXPECT_EQ(FilterCatalog::filterInputs(zoom, {{"cx", 25}, {"cy", 75}}, 200, 100).back(),
            (FilterInput{"inputCenter", PointF{50, 25}}));

  // These filters have no centre parameter, yet an input centre is still set for them, at the
  // origin whatever the picture size.
  for (const char* id : {"pixelate", "hexagon", "crystallize", "pointillize"}) {
    EXPECT_EQ(FilterCatalog::filterInputs(*FilterCatalog::named(id), {}, 300, 200).back(),
              (FilterInput{"inputCenter", PointF{0, 0}}))
        << id;
  }
  // An id that the filter doesn't have yields 0, a known id without a value yields its default,
  // and a given value comes back as it is, below the minimum too.
  EXPECT_EQ(FilterCatalog::value(zoom, {}, "nothing"), 0);
  EXPECT_EQ(FilterCatalog::value(zoom, {}, "cy"), 50);
  EXPECT_EQ(FilterCatalog::value(zoom, {{"cy", -7}}, "cy"), -7);
}

// An opaque picture with edges and noise, and a fingerprint to show it stays untouched.
RGBABuffer busyBuffer(int width, int height) {
  RGBABuffer buffer(width, height);
  SeededRandom random(9);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = buffer.row(y) + x * 4;
      // The block spans the middle third of the width and starts below the top quarter, which
      // gives the picture straight edges on three sides.
      const bool inside = x > width / 3 && x < 2 * width / 3 && y > height / 4;
      for (int c = 0; c < 3; ++c) {
        // Inside the block the base colours are 200, 150 and 100, outside 40, 70 and 100, so the
        // edge shows in red and green but not in blue. Noise adds 0 to 15, and the highest sum,
        // 215, still fits a byte.
        p[c] =
            static_cast<std::uint8_t>((inside ? 200 - 50 * c : 40 + 30 * c) + random.next() % 16);
      }
      p[3] = 255;
    }
  }
  return buffer;
}

TEST(FilterCatalogTest, EveryEntryResolvesToARealFilter) {
  for (const FilterDef& def : FilterCatalog::all()) {
    // The grain entry is exempt: its name need not resolve through FxFilter.
    if (def.ciName == FilterCatalog::kGrainFilterName) continue;
    const std::optional<FxFilter> filter = FxFilter::named(def.ciName);
    ASSERT_TRUE(filter) << def.id;
    const std::vector<std::string> keys = filter->inputKeys();
    // Only the keys matter here, so the size of 100 by 100 is arbitrary. A key the filter doesn't
    // know would mean that a parameter in the catalogue has no input to go to.
    for (const FilterInput& input : FilterCatalog::filterInputs(def, {}, 100, 100)) {
      EXPECT_NE(std::find(keys.begin(), keys.end(), input.key), keys.end())
          << def.id << " sets " << input.key;
    }
  }
}

TEST(FilterCatalogTest, EveryEntryChangesThePictureAndKeepsItsSize) {
  // Large enough that the circle splash's default radius ends inside the picture.
  const RGBABuffer picture = busyBuffer(400, 300);
  // Taken once before the first filter. Checking it again after each one names the entry that
  // wrote to its input.
  const std::uint64_t before = picture.fingerprint();
  for (const FilterDef& def : FilterCatalog::all()) {
    const RGBABuffer out = FilterCatalog::apply(def, def.defaults(), picture);
    EXPECT_EQ(out.width(), 400) << def.id;
    EXPECT_EQ(out.height(), 300) << def.id;
    EXPECT_NE(out.fingerprint(), before) << def.id << " changed nothing";
    EXPECT_EQ(picture.fingerprint(), before) << def.id << " changed its input";
  }
}

TEST(FilterCatalogTest, EveryEntryRepeatsOnAnyNumberOfThreads) {
  const RGBABuffer picture = busyBuffer(150, 100);
  for (const FilterDef& def : FilterCatalog::all()) {
    const std::uint64_t first = FilterCatalog::apply(def, def.defaults(), picture).fingerprint();
    // A second run under the same conditions catches filters whose randomness isn't fixed, before
    // the number of threads is varied.
    EXPECT_EQ(FilterCatalog::apply(def, def.defaults(), picture).fingerprint(), first) << def.id;
    // Created inside the loop body, so it is destroyed at the end of each round and the next
    // filter takes its first fingerprint without this object in place.
    ConcurrencyLimit single(1);
    EXPECT_EQ(FilterCatalog::apply(def, def.defaults(), picture).fingerprint(), first) << def.id;
  }
}

TEST(FilterCatalogTest, CentresCountInPercentFromTheTop) {
  // A bulge a quarter across and a quarter down a 200 x 100 picture moves pixels there and
  // nowhere near the mirrored point a quarter up from the bottom.
  const RGBABuffer picture = busyBuffer(200, 100);
  const FilterDef& bump = *FilterCatalog::named("bump");
  const RGBABuffer out =
      FilterCatalog::apply(bump, {{"cx", 25}, {"cy", 25}, {"inputRadius", 20}}, picture);
  // Counts differing pixels in a window of 31 by 31, 961 in all. The centre must stay at least 15
  // pixels away from each edge, or the reads would leave the picture.
  const auto changedNear = [&](int cx, int cy) {
    int changed = 0;
    for (int y = cy - 15; y <= cy + 15; ++y) {
      for (int x = cx - 15; x <= cx + 15; ++x) changed += out.pixel(x, y) != picture.pixel(x, y);
    }
    return changed;
  };
  // The bulge reaches from y = 5 to y = 45, while the mirrored window starts at y = 60. Had the
  // vertical direction been mixed up, the changes would appear in that second window instead.
  EXPECT_GT(changedNear(50, 25), 100);
  EXPECT_EQ(changedNear(50, 75), 0);
  EXPECT_EQ(changedNear(150, 25), 0);
}

TEST(FilterCatalogTest, ClampedEdgesLeaveNoDarkBorder) {
  RGBABuffer flat(40, 30);
  // An even, opaque colour turns edge errors into visible differences: a blur that mixed in
  // transparent pixels from outside would change the border.
  flat.fill(OmbrelColor(0.8, 0.6, 0.4, 1));
  for (const FilterDef& def : FilterCatalog::all()) {
    // Equality with the input can be demanded just of filters that leave a flat picture alone, so
    // the stylize group and the entries without edge clamping are passed over.
    if (!def.clampEdges || def.category == FilterCategory::stylize) continue;
    FilterValues large = def.defaults();
    for (const FilterParam& p : def.params) {
      // Scalars go to their maximum so that the filter reaches as far beyond the edges as its
      // sliders allow. Angles and centres keep their defaults.
      if (p.kind == Kind::scalar) large[p.id] = p.max;
    }
    for (const FilterValues& values : {def.defaults(), large}) {
      EXPECT_EQ(FilterCatalog::apply(def, values, flat).fingerprint(), flat.fingerprint())
          << def.id;
    }
  }
}

TEST(FilterCatalogTest, AnyValueRunsWithinBounds) {
  const RGBABuffer picture = busyBuffer(9, 7);
  const double extremes[] = {std::nan(""), -1e12, 1e12, 0, -1};
  for (const FilterDef& def : FilterCatalog::all()) {
    for (const FilterParam& p : def.params) {
      for (const double v : extremes) {
        // One parameter at a time is set to an extreme and the others fall back to their defaults,
        // so a failure points to a single parameter.
        const RGBABuffer out = FilterCatalog::apply(def, {{p.id, v}}, picture);
        EXPECT_EQ(out.width(), 9) << def.id << " " << p.id << " " << v;
        for (std::size_t i = 0; i < out.byteCount(); i += 4) {
          // No colour may exceed its alpha, the rule for premultiplied pixels, whatever value was
          // passed in.
          for (int c = 0; c < 3; ++c) ASSERT_LE(out.data()[i + c], out.data()[i + 3]) << def.id;
        }
      }
    }
  }
}

TEST(FilterCatalogTest, AnUnknownFilterNameGivesACopy) {
  const RGBABuffer picture = busyBuffer(12, 8);
  // Works on a copy, so changing the name leaves the shared catalogue as it was for the other
  // tests.
  FilterDef custom = FilterCatalog::all()[0];
  custom.ciName = "CINoSuchFilter";
  const RGBABuffer out = FilterCatalog::apply(custom, {}, picture);
  // Different addresses show that the result has its own storage, and the equal fingerprints that
  // its content is the same.
  EXPECT_NE(out.data(), picture.data());
  EXPECT_EQ(out.fingerprint(), picture.fingerprint());
  // Only the trying form tells the filter that never ran from one that changed nothing.
  EXPECT_FALSE(FilterCatalog::tryApply(custom, {}, picture).has_value());
  const FilterDef& blur = *FilterCatalog::named("gaussian");
  const std::optional<RGBABuffer> tried = FilterCatalog::tryApply(blur, {}, picture);
  ASSERT_TRUE(tried.has_value());
  EXPECT_EQ(tried->fingerprint(), FilterCatalog::apply(blur, {}, picture).fingerprint());
}

TEST(LumatelCITest, RenderingCapsColourAtAlphaAndImagesAreCopies) {
  RGBABuffer buffer(2, 1);
  // In the first pixel red 200 and blue 190 lie above alpha 180 and must come out as 180, while
  // green 10 is kept. The second pixel is opaque and passes unchanged.
  const std::uint8_t bytes[] = {200, 10, 190, 180, 30, 40, 50, 255};
  std::copy(std::begin(bytes), std::end(bytes), buffer.data());
  const FxImage image = LumatelCI::image(buffer);
  // Clears the buffer after the image was made. The expected colours can appear in the render only
  // if the image kept its own copy of the pixels.
  buffer.fill(OmbrelColor(0, 0, 0, 0));
  const RGBABuffer out = LumatelCI::render(image, 2, 1);
  EXPECT_EQ(out.pixel(0, 0), (RGBA8{180, 10, 180, 180}));
  EXPECT_EQ(out.pixel(1, 0), (RGBA8{30, 40, 50, 255}));
  // A larger area than the image is transparent beyond it; rows arrive top first.
  RGBABuffer tall(1, 2);
  tall.data()[3] = 255;  // the top pixel is opaque black
  const RGBABuffer framed = LumatelCI::render(LumatelCI::image(tall), 1, 3);
  // The image sits at the bottom of the taller area, so the added row appears first and the opaque
  // pixel moves to row 1.
  EXPECT_EQ(framed.pixel(0, 0), (RGBA8{0, 0, 0, 0}));
  EXPECT_EQ(framed.pixel(0, 1), (RGBA8{0, 0, 0, 255}));
  // Both calls must return the same object, so the context is shared and not created anew on each
  // call.
  EXPECT_EQ(&LumatelCI::context(), &LumatelCI::context());
  EXPECT_EQ(LumatelCI::context().options(),
            (FxContextOptions{ColorSpace::sRGB, ColorSpace::sRGB, false}));
}

// Masks pass as their bytes: every value, edges extended and cropped back as the mask pass does,
// comes out as it went in, and a render beyond the mask is 0 there.
TEST(LumatelCITest, MasksPassWithoutConversion) {
  std::vector<std::uint8_t> mask(16 * 16);
  // The 256 entries run from 255 down to 0, so each byte value occurs exactly once and a
  // conversion that altered even one of them would be noticed.
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(255 - i);
  const FxImage image = LumatelCI::maskImage(mask, 16, 16);
  EXPECT_EQ(image.format(), FxFormat::gray8);
  EXPECT_EQ(LumatelCI::renderMask(image.clampedToExtent().cropped({0, 0, 16, 16}), 16, 16), mask);

  const std::vector<std::uint8_t> column{7, 9};
  // The mask is one wide and two high, rendered into an area two wide and three high. It lands at
  // the bottom left, which gives the rows 0 0, 7 0 and 9 0 from the top.
  EXPECT_EQ(LumatelCI::renderMask(LumatelCI::maskImage(column, 1, 2), 2, 3),
            (std::vector<std::uint8_t>{0, 0, 7, 0, 9, 0}));

  // Two bytes can't fill a mask of 2 by 2, which needs four. The negative width is refused with
  // the same error.
  EXPECT_THROW(LumatelCI::maskImage(column, 2, 2), PixelSizeError);
  EXPECT_THROW(LumatelCI::maskImage(column, -1, 2), PixelSizeError);
  // A picture in colour is not accepted as a mask; the call throws rather than converting it to
  // grey.
  EXPECT_THROW(LumatelCI::renderMask(LumatelCI::image(RGBABuffer(2, 2)), 2, 2), FxFilterError);
}

}  // namespace
}  // namespace lumatel
