/*
 * Runs retouch strokes on small synthetic pictures and compares the bytes with the same rule
 * worked out directly in floats. The helper stroked() feeds points to a stroke, ends it and
 * returns the picture, while coverageOf() and expectedClone() start from an explicit list of dab
 * centres, so a dab in the wrong place shows up as differing pixels. Two rules run through the
 * tests: a pixel's coverage is the largest weight of the dabs over it, not their sum, and the
 * result is mixed from the pixels as they were before the stroke. Colours are premultiplied
 * throughout, so no colour channel may exceed alpha.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/FloatToByte.h"
#include "engine/core/LumatelCI.h"
#include "engine/core/TileSet.h"
#include "engine/tools/RetouchStroke.h"
#include "engine/tools/tests/ToolPictures.h"
#include "platform/imagefx/GaussianBlur.h"

namespace lumatel {
namespace {

using testing::picture;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every pixel different from its neighbours and from the pixels a few steps away, with alpha
// below 255 in places, so a copy from the wrong place or a wrong weight shows.
RGBABuffer textured(int width, int height) {
  return picture(width, height, [](int x, int y) {
    // Alpha runs from 180 to 255, and the modulo by a + 1 keeps each colour at or below it, as
    // premultiplied pixels require. At (40, 10) alpha is 180 + 170 % 76 = 198 and red is 310 % 199
    // = 111.
    const int a = 180 + (x * 3 + y * 5) % 76;
    const auto channel = [&](int v) { return static_cast<std::uint8_t>(v % (a + 1)); };
    return RGBA8{channel(x * 7 + y * 3), channel(x * 2 + y * 11 + 40), channel(x * 5 + y * 13),
                 static_cast<std::uint8_t>(a)};
  });
}

RetouchSettings settingsOf(RetouchKind kind, double size, double hardness, double strength = 0.5,
                           double spacing = 0.15) {
  RetouchSettings s(kind);
  s.size = size;
  s.hardness = hardness;
  s.strength = strength;
  s.spacing = spacing;
  return s;
}

struct Floats {
  float r, g, b, a;
};

Floats floatsOf(const RGBA8& p) {
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Alpha is converted first and then caps the colours, so converting the channels separately cannot
// leave a colour above its alpha.
RGBA8 bytesOf(const Floats& n) {
  const std::uint8_t a = floatToByte(n.a);
  return {std::min(floatToByte(n.r), a), std::min(floatToByte(n.g), a),
          std::min(floatToByte(n.b), a), a};
}

// The coverage that dabs at the given centres leave on pixel (x, y), worked from the dab
// profile: the largest of their weights, each scaled by the amount and the selection.
float coverageOf(const std::vector<PointF>& dabs, const RetouchSettings& s, double amount, int x,
                 int y, int selected = 255) {
  // The radius is at least 1 pixel, and the inner radius ri bounds the part with full weight. The
  // floor of 0.001 on the falloff width keeps the division defined at hardness 1, where ri equals
  // r.
  const double r = std::max(s.size * 0.5, 1.0), ri = s.hardness * r;
  const double f = std::max(r - ri, 0.001);
  float best = 0;
  for (const PointF& p : dabs) {
    const double dist = std::hypot(x + 0.5 - p.x, y + 0.5 - p.y);
    // Between ri and r the weight falls along a smoothstep. With size 20 and hardness 0.2, r = 10,
    // ri = 2 and f = 8, so a pixel 6 away is halfway down and gets 1 - 0.25 * 2 = 0.5.
    double w = dist >= r    ? 0
               : dist <= ri ? 1
                            : 1 - std::pow((dist - ri) / f, 2) * (3 - 2 * (dist - ri) / f);
    // The weight is a double, so dividing by 255 does not truncate: a selection byte of 128 scales
    // it by about 0.502.
    w = w * amount * selected / 255;
    // Taking the maximum means overlapping dabs do not build up within one stroke, however closely
    // they are spaced.
    best = std::max(best, static_cast<float>(w));
  }
  return best;
}

// What a clone stroke with those dabs makes of the picture.
RGBABuffer expectedClone(const RGBABuffer& in, const std::vector<PointF>& dabs,
                         const RetouchSettings& s, RetouchOffset offset,
                         const std::vector<std::uint8_t>* selection = nullptr) {
  // Source pixels are read from the untouched input and not from this copy; otherwise a source
  // area overlapping the stroke would pick up pixels already painted.
  RGBABuffer out = in.copy();
  for (int y = 0; y < in.height(); ++y) {
    for (int x = 0; x < in.width(); ++x) {
      const int selected =
          selection ? (*selection)[static_cast<std::size_t>(y) * in.width() + x] : 255;
      // The amount is fixed at 1 because strength plays no part in cloning; only the dab profile
      // and the selection weigh the copy.
      const float c = coverageOf(dabs, s, 1.0, x, y, selected);
      if (c <= 0) continue;
      const Floats o = floatsOf(in.pixel(x, y));
      // A source position beyond the canvas takes the nearest edge pixel, so strokes whose offset
      // points outside still have a defined result.
      const Floats src =
          floatsOf(in.pixel(std::clamp<std::int64_t>(x + offset.dx, 0, in.width() - 1),
                            std::clamp<std::int64_t>(y + offset.dy, 0, in.height() - 1)));
      const RGBA8 b = bytesOf({o.r + c * (src.r - o.r), o.g + c * (src.g - o.g),
                               o.b + c * (src.b - o.b), o.a + c * (src.a - o.a)});
      std::copy(b.begin(), b.end(), out.row(y) + x * 4);
    }
  }
  return out;
}

// Both pictures must have the same size, since only the first one's dimensions bound the loop.
int differingPixels(const RGBABuffer& a, const RGBABuffer& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
  }
  return count;
}

// The offset defaults to zero for the kinds that do not copy from elsewhere. The stroke is ended
// before its result is read.
RGBABuffer stroked(const RGBABuffer& in, const RetouchSettings& s,
                   const std::vector<PointF>& points, RetouchOffset offset = {},
                   SelectionPtr selection = nullptr) {
  RetouchStroke stroke(TileSet::from(in), s, std::move(selection), std::nullopt, offset);
  for (const PointF& p : points) stroke.add(p);
  stroke.end();
  return stroke.result().toBuffer();
}

TEST(RetouchStrokeTest, HardCloneCopiesExactlyInsideTheRadiusAndNothingElse) {
  const RGBABuffer in = textured(90, 70);
  const RetouchSettings s = settingsOf(RetouchKind::clone, 17, 1);
  const RetouchOffset offset{23, -9};
  // With r = 8.5 the dirty square starts at floor(30.8) = 30 and floor(26.3) = 26 and has side
  // ceil(20) = 20. The source disc lies wholly on the canvas, so the expected pixels below need no
  // clamping.
  const PointF centre{40.3, 35.8};
  RetouchStroke stroke(TileSet::from(in), s, nullptr, std::nullopt, offset);
  stroke.add(centre);
  // The result is read before end(): a clone dab is visible as soon as its point is added.
  const RGBABuffer out = stroke.result().toBuffer();
  for (int y = 0; y < in.height(); ++y) {
    for (int x = 0; x < in.width(); ++x) {
      const bool inside = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y) < 8.5;
      const RGBA8 expected = inside ? in.pixel(x + offset.dx, y + offset.dy) : in.pixel(x, y);
      ASSERT_EQ(out.pixel(x, y), expected) << x << "," << y;
    }
  }
  // The square floor(p - r - 1), side ceil(2r + 3).
  EXPECT_EQ(stroke.dirty(), (IRect{30, 26, 20, 20}));
  // For a clone, ending the stroke reports the same area the dabs already marked.
  EXPECT_EQ(stroke.end(), stroke.dirty());
}

TEST(RetouchStrokeTest, ASecondPassAddsNothingButANewStrokeStrengthens) {
  const RGBABuffer in = textured(80, 60);
  // Dabs every 4 px, so going back and forth places them where they were.
  const RetouchSettings s = settingsOf(RetouchKind::clone, 20, 0.2, 0.5, 0.2);
  const RetouchOffset offset{15, 4};
  // The segment is 32 px long, exactly eight steps of 4, so no distance is left over at the end.
  // With a remainder, the dabs on the way back would fall between the earlier ones and raise some
  // coverages.
  const std::vector<PointF> once{{20, 30}, {52, 30}};
  const RGBABuffer single = stroked(in, s, once, offset);
  EXPECT_EQ(stroked(in, s, {{20, 30}, {52, 30}, {20, 30}, {52, 30}}, offset).fingerprint(),
            single.fingerprint());
  // A second stroke starts from the changed pixels and so moves them further.
  const RGBABuffer twice = stroked(single, s, once, offset);
  // The low hardness leaves a wide band of partly covered pixels, and those are the ones a second
  // stroke can still move.
  EXPECT_GT(differingPixels(twice, single), 100);
}

// The dabs a stroke places, checked through what a soft clone makes of a textured picture.
TEST(RetouchStrokeTest, DabsFollowTheSpacingAndCarryTheRest) {
  struct Case {
    const char* what;
    double size, spacing;
    std::vector<PointF> points;
    std::vector<PointF> dabs;
  };
  // The step is size times spacing, but at least 1 px, and the distance left after a segment's
  // last dab counts toward the next. In the first case the step is 6: the 10 px segment gets a dab
  // at 6 and leaves 4, so the next dab comes 2 px into the second segment, at x = 42. On the
  // diagonal the step is 3: dabs at 3, 6 and 9 of 10 px leave 1, so the vertical segment starts
  // with a dab 2 px down, at (26, 30).
  const Case cases[] = {
      {"every 6 px, 4 carried to the next segment",
       40,
       0.15,
       {{30, 40}, {40, 40}, {45, 40}},
       {{30, 40}, {36, 40}, {42, 40}}},
      {"spacing 0 still 1 px apart",
       20,
       0,
       {{30, 40}, {33, 40}},
       {{30, 40}, {31, 40}, {32, 40}, {33, 40}}},
      {"size 1 still has a radius of 1",
       1,
       0.15,
       {{30.5, 40.5}, {32.5, 40.5}},
       {{30.5, 40.5}, {31.5, 40.5}, {32.5, 40.5}}},
      {"a NaN size takes the smallest dab",
       kNaN,
       0.15,
       {{30, 40}, {32, 40}},
       {{30, 40}, {31, 40}, {32, 40}}},
      {"a NaN spacing takes 1 px", 20, kNaN, {{30, 40}, {32, 40}}, {{30, 40}, {31, 40}, {32, 40}}},
      {"a negative size takes the smallest dab",
       -8,
       0.15,
       {{30, 40}, {31.5, 40}},
       {{30, 40}, {31, 40}}},
      {"a point equal to the last places nothing",
       20,
       0.5,
       {{30, 40}, {30, 40}, {42, 40}},
       {{30, 40}, {40, 40}}},
      {"diagonal segments",
       10,
       0.3,
       {{20, 20}, {26, 28}, {26, 40}},
       {{20, 20},
        {21.8, 22.4},
        {23.6, 24.8},
        {25.4, 27.2},
        {26, 30},
        {26, 33},
        {26, 36},
        {26, 39}}},
  };
  const RGBABuffer in = textured(70, 60);
  const RetouchOffset offset{11, -7};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RetouchSettings s = settingsOf(RetouchKind::clone, c.size, 0.3, 0.5, c.spacing);
    const RGBABuffer out = stroked(in, s, c.points, offset);
    // coverageOf() would pass a NaN size straight through std::max, so the expected side needs a
    // real number here; size 2 gives r = 1.
    if (!std::isfinite(c.size) || c.size < 2) s.size = 2;  // the radius it falls back to
    const RGBABuffer expected = expectedClone(in, c.dabs, s, offset);
    EXPECT_EQ(differingPixels(out, expected), 0);
  }
}

TEST(RetouchStrokeTest, PointsThatAreNotFiniteAreIgnored) {
  const RGBABuffer in = textured(60, 40);
  const RetouchSettings s = settingsOf(RetouchKind::clone, 12, 0.5);
  RetouchStroke stroke(TileSet::from(in), s, nullptr, std::nullopt, {9, 2});
  stroke.add({20, 20});
  // A rejected point must not become the start of the next segment: the stroke has to run straight
  // from (20, 20) to (30, 20), as if the two bad points had not been given.
  stroke.add({kNaN, 20});
  stroke.add({20, std::numeric_limits<double>::infinity()});
  stroke.add({30, 20});
  EXPECT_EQ(stroke.points(), (std::vector<PointF>{{20, 20}, {30, 20}}));
  EXPECT_EQ(stroke.result().toBuffer().fingerprint(),
            stroked(in, s, {{20, 20}, {30, 20}}, {9, 2}).fingerprint());
}

TEST(RetouchStrokeTest, FarPointsCostNothingAndStrokesEnteringTheCanvasStillPaint) {
  const RGBABuffer in = textured(64, 48);
  // The spacing asks for 0.1 px, which is raised to 1 px. Walking a segment of 1e300 px at that
  // step would not finish, so the stroke has to cut segments down to the part near the canvas.
  const RetouchSettings s = settingsOf(RetouchKind::clone, 10, 0.5, 0.5, 0.01);
  const auto started = std::chrono::steady_clock::now();
  {
    RetouchStroke outside(TileSet::from(in), s, nullptr, std::nullopt, {5, 5});
    outside.add({-1e300, 20});
    outside.add({-1e300, 1e300});
    EXPECT_EQ(outside.dirty(), IRect::zero);
    EXPECT_EQ(outside.result().toBuffer().fingerprint(), in.fingerprint());
  }
  // From far away onto the canvas, across it and away again: only the part near the canvas is
  // walked, with a dab every step there.
  RetouchStroke across(TileSet::from(in), s, nullptr, std::nullopt, {5, 5});
  // The path crosses the canvas along y = 20, turns far outside it and comes back up along x = 30.
  across.add({-1e300, 20});
  across.add({1e300, 20});
  across.add({30, 1e300});
  across.add({30, -5});
  // The limit is generous on purpose: it separates a bounded walk from an endless one and does not
  // measure speed.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  const RGBABuffer out = across.result().toBuffer();
  // Where the dabs fall after such a long approach is not fixed, so only row 20 is compared. Its
  // pixel centres lie at most about 0.71 px from some dab, well within the inner radius of 2.5,
  // and get full coverage wherever the 1 px steps begin.
  const RGBABuffer line = stroked(in, s, {{-8, 20}, {72, 20}}, {5, 5});
  for (int x = 0; x < in.width(); ++x) {
    EXPECT_EQ(out.pixel(x, 20), line.pixel(x, 20)) << x;
  }
  // This pixel lies on the vertical crossing and out of reach of the horizontal one, so it shows
  // that the last segment painted too.
  EXPECT_NE(out.pixel(30, 40), in.pixel(30, 40));
  EXPECT_EQ(across.dirty(), (IRect{0, 0, 64, 48}));

  // A segment that starts a little way off the canvas keeps the dabs the plain walk places.
  const RGBABuffer near = stroked(in, s, {{-40, 10}, {50, 10}}, {5, 5});
  std::vector<PointF> dabs;
  // Lists each dab of the 90 px walk at whole pixels, including those too far left to touch the
  // canvas. Skipping ahead to the canvas must not shift this sequence.
  for (double t = 0; t <= 90; t += 1) dabs.push_back({-40 + t, 10});
  EXPECT_EQ(differingPixels(near, expectedClone(in, dabs, s, {5, 5})), 0);
}

TEST(RetouchStrokeTest, TheSelectionScalesTheWeight) {
  const int w = 60, h = 40;
  const RGBABuffer in = textured(w, h);
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    // The right part is selected by about half and the left not at all. The dab is centred on the
    // border between them, so it covers both.
    for (int x = 30; x < w; ++x) mask[static_cast<std::size_t>(y) * w + x] = 128;
  }
  const SelectionPtr selection = Selection::fromMask(mask, w, h);
  // At hardness 1 a dab weighs either 0 or 1, so any partial mixing comes from the selection
  // alone.
  const RetouchSettings s = settingsOf(RetouchKind::clone, 24, 1);
  const RGBABuffer out = stroked(in, s, {{30, 20}}, {7, 3}, selection);
  EXPECT_EQ(differingPixels(out, expectedClone(in, {{30, 20}}, s, {7, 3}, &mask)), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < 30; ++x) ASSERT_EQ(out.pixel(x, y), in.pixel(x, y)) << x << "," << y;
  }
  // Guards against a stroke that paints nothing.
  EXPECT_NE(out.pixel(35, 20), in.pixel(35, 20));
}

// One hard dab over an even picture: every covered pixel has coverage `strength`.
TEST(RetouchStrokeTest, ToneKindsFollowTheirRules) {
  struct Case {
    const char* what;
    RetouchKind kind;
    ToneRange range;
    bool saturate;
    double strength;
    RGBA8 pixel;
  };
  const Case cases[] = {
      {"dodge midtones", RetouchKind::dodge, ToneRange::midtones, false, 0.7, {90, 60, 40, 255}},
      {"dodge shadows on a half-transparent pixel",
       RetouchKind::dodge,
       ToneRange::shadows,
       false,
       1,
       {40, 30, 10, 128}},
      {"dodge highlights",
       RetouchKind::dodge,
       ToneRange::highlights,
       false,
       0.5,
       {200, 180, 150, 255}},
      {"dodge shadows leave white alone",
       RetouchKind::dodge,
       ToneRange::shadows,
       false,
       1,
       {255, 255, 255, 255}},
      {"burn midtones", RetouchKind::burn, ToneRange::midtones, false, 0.8, {150, 100, 60, 255}},
      {"burn highlights", RetouchKind::burn, ToneRange::highlights, false, 1, {190, 160, 40, 200}},
      {"sponge to grey", RetouchKind::sponge, ToneRange::midtones, false, 1, {200, 40, 90, 255}},
      {"sponge half away", RetouchKind::sponge, ToneRange::shadows, false, 0.5, {200, 40, 90, 255}},
      {"sponge saturating, clamped",
       RetouchKind::sponge,
       ToneRange::midtones,
       true,
       1,
       {200, 40, 90, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RetouchSettings s = settingsOf(c.kind, 20, 1, c.strength);
    s.range = c.range;
    s.saturate = c.saturate;
    const RGBABuffer in = picture(40, 40, [&](int, int) { return c.pixel; });
    const RGBABuffer out = stroked(in, s, {{20, 20}});
    // The rule, worked in floats from the premultiplied pixel.
    const Floats o = floatsOf(c.pixel);
    // A fully hard dab weighs 1 at the tested pixel and there is no selection, so its coverage is
    // the strength itself.
    const float cov = static_cast<float>(c.strength);
    // The tone rules work on straight colour, so the premultiplied channels are divided by alpha
    // first. Each pixel in the table has a non-zero alpha.
    const float k[3] = {o.r / o.a, o.g / o.a, o.b / o.a};
    const float l = 0.3f * k[0] + 0.59f * k[1] + 0.11f * k[2];
    // Shadows weigh dark pixels most, highlights bright ones, and midtones peak at 1 for l = 0.5
    // and drop to 0.15 at black and white. White has l = 1, so its shadow weight is 0 and dodging
    // leaves it alone.
    const float tone = c.range == ToneRange::shadows    ? (1 - l) * (1 - l)
                       : c.range == ToneRange::midtones ? 1 - 1.7f * std::fabs(l - 0.5f)
                                                        : l * l;
    const float m = tone * cov;
    float n[3];
    for (int i = 0; i < 3; ++i) {
      // Dodge moves a channel toward 1, burn toward 0, and sponge scales its distance from the
      // grey l without looking at the tone range. Saturating {200, 40, 90} at full coverage
      // stretches that distance by 2.2: l is about 0.367, so red reaches about 1.29 and green
      // about -0.09, and both are clamped.
      float v = c.kind == RetouchKind::dodge ? k[i] + (1 - k[i]) * 0.6f * m
                : c.kind == RetouchKind::burn
                    ? k[i] * (1 - 0.6f * m)
                    : l + (k[i] - l) * (1 - (c.saturate ? -1.2f : 1) * cov);
      // Clamping comes before multiplying by alpha again, which keeps each colour within its
      // alpha.
      n[i] = std::clamp(v, 0.0f, 1.0f) * o.a;
    }
    const RGBA8 expected = bytesOf({n[0], n[1], n[2], o.a});
    EXPECT_EQ(out.pixel(20, 20), expected);
    EXPECT_EQ(out.pixel(0, 0), c.pixel);
    // Checks the worked formula itself: removing all saturation must end in a true grey.
    if (c.kind == RetouchKind::sponge && !c.saturate && c.strength == 1) {
      EXPECT_EQ(expected[0], expected[1]);
      EXPECT_EQ(expected[1], expected[2]);
    }
    if (c.pixel == RGBA8{255, 255, 255, 255} && c.range == ToneRange::shadows) {
      EXPECT_EQ(out.pixel(20, 20), c.pixel);
    }
  }
}

TEST(RetouchStrokeTest, ToneKindsWriteNothingOnTransparentPixels) {
  for (const RetouchKind kind : {RetouchKind::dodge, RetouchKind::burn, RetouchKind::sponge}) {
    const RGBABuffer in = picture(300, 40, [](int x, int) {
      // The opaque pixels begin at x = 256, in the next tile, so tile 0 holds nothing but
      // transparent pixels and the dab stays well inside it.
      return x < 256 ? RGBA8{0, 0, 0, 0} : RGBA8{50, 50, 50, 255};
    });
    RetouchStroke stroke(TileSet::from(in), settingsOf(kind, 30, 0.5, 1), nullptr, std::nullopt,
                         {});
    stroke.add({100, 20});
    // The tile must still be absent: a tone stroke that changes nothing may not create one.
    EXPECT_EQ(stroke.result().tile(0), nullptr) << rawValue(kind);
    // The dirty area follows the dab's geometry even when no pixel changes: with r = 15 it starts
    // at 100 - 16 = 84 and 20 - 16 = 4 and has side 33.
    EXPECT_EQ(stroke.dirty(), (IRect{84, 4, 33, 33}));
  }
}

TEST(RetouchStrokeTest, BadStrengthAndHardnessAreBounded) {
  const RGBABuffer in = textured(50, 40);
  const RetouchSettings hard = settingsOf(RetouchKind::clone, 16, 1);
  // A hardness above 1 acts as 1, and NaN acts as 0, the softest dab.
  EXPECT_EQ(stroked(in, settingsOf(RetouchKind::clone, 16, 7), {{25, 20}}, {4, 4}).fingerprint(),
            stroked(in, hard, {{25, 20}}, {4, 4}).fingerprint());
  EXPECT_EQ(stroked(in, settingsOf(RetouchKind::clone, 16, kNaN), {{25, 20}}, {4, 4}).fingerprint(),
            stroked(in, settingsOf(RetouchKind::clone, 16, 0), {{25, 20}}, {4, 4}).fingerprint());
  // Strengths at or below 0 and NaN all leave the picture as it was; above 1, strength acts as 1.
  for (const double strength : {-1.0, 0.0, kNaN}) {
    EXPECT_EQ(stroked(in, settingsOf(RetouchKind::burn, 16, 1, strength), {{25, 20}}).fingerprint(),
              in.fingerprint())
        << strength;
  }
  EXPECT_EQ(stroked(in, settingsOf(RetouchKind::burn, 16, 1, 9), {{25, 20}}).fingerprint(),
            stroked(in, settingsOf(RetouchKind::burn, 16, 1, 1), {{25, 20}}).fingerprint());
}

// The copy of the whole canvas that blur and sharpen mix toward.
RGBABuffer wholeBlur(const RGBABuffer& in, double sigma) {
  // The edge pixels are extended outward before blurring so that the canvas border does not fade
  // toward transparent, and the result is then cut back to the canvas.
  const FxImage image = LumatelCI::image(in);
  return LumatelCI::render(gaussianBlur(image.clampedToExtent(), sigma).cropped(image.extent()),
                           in.width(), in.height());
}

// Returns the spread between the darkest and brightest green value in row y, from x0 up to but not
// including x1.
double stripeContrast(const RGBABuffer& b, int x0, int x1, int y) {
  int lo = 255, hi = 0;
  for (int x = x0; x < x1; ++x) {
    lo = std::min<int>(lo, b.pixel(x, y)[1]);
    hi = std::max<int>(hi, b.pixel(x, y)[1]);
  }
  return hi - lo;
}

// A stroke that starts in the second block of tiles blurred together (from x = 2048) and moves
// into the first, in the middle of a picture four tiles high, on both blur kernels (sigma 2,
// 2.88 and 18): the pixels are the rule applied to the whole canvas blurred at once, also where
// the second block's pixels reach into the first's blur.
TEST(RetouchStrokeTest, BlurAndSharpenMixTowardTheWholeCanvasBlurred) {
  // Stripes 3 px wide give the blur and the sharpening strong contrast to work on. Alpha varies
  // from 140 to 239, so the blur changes it too, and the colours stay at or below it.
  const RGBABuffer in = picture(2200, 800, [](int x, int y) {
    const std::uint8_t a = static_cast<std::uint8_t>(140 + (x + y) % 100);
    const std::uint8_t v = static_cast<std::uint8_t>(((x / 3) % 2 ? 230 : 20) * a / 255);
    return RGBA8{static_cast<std::uint8_t>(v / 2), v, static_cast<std::uint8_t>((y * 7) % (a + 1)),
                 a};
  });
  struct Case {
    RetouchKind kind;
    double size, strength;
  };
  for (const Case c : {Case{RetouchKind::sharpen, 50, 0.8}, Case{RetouchKind::blur, 150, 0.9},
                       Case{RetouchKind::blur, 24, 1}}) {
    SCOPED_TRACE(std::string(rawValue(c.kind)) + " " + std::to_string(c.size));
    const RetouchSettings s = settingsOf(c.kind, c.size, 0.4, c.strength);
    const PointF from{2130, 400}, to{1990, 410};
    const RGBABuffer out = stroked(in, s, {from, to});
    std::vector<PointF> dabs{from};
    const double step = c.size * 0.15, d = std::hypot(to.x - from.x, to.y - from.y);
    // Repeats the stroke's own placement for a single segment: the first dab at the start, then
    // one for each full step that fits. At size 150 the step is 22.5 over about 140.4 px, which
    // gives six more dabs.
    for (double t = step; d >= t; t += step) {
      dabs.push_back({from.x + (to.x - from.x) * t / d, from.y + (to.y - from.y) * t / d});
    }
    // The blur radius grows with the brush, by 0.12 of its size for blur and 0.04 for sharpen, and
    // sigma does not go below 1.
    const RGBABuffer blurred =
        wholeBlur(in, std::max(c.size * (c.kind == RetouchKind::blur ? 0.12 : 0.04), 1.0));
    for (int y = 0; y < in.height(); ++y) {
      for (int x = 0; x < in.width(); ++x) {
        const float cov = coverageOf(dabs, s, c.strength, x, y);
        const Floats o = floatsOf(in.pixel(x, y)), b = floatsOf(blurred.pixel(x, y));
        RGBA8 expected = in.pixel(x, y);
        // Blur mixes alpha along with the colours, while sharpen keeps alpha as it is.
        if (cov > 0 && c.kind == RetouchKind::blur) {
          expected = bytesOf({o.r + cov * (b.r - o.r), o.g + cov * (b.g - o.g),
                              o.b + cov * (b.b - o.b), o.a + cov * (b.a - o.a)});
        } else if (cov > 0) {
          // Sharpening pushes a channel away from its blurred value. The overshoot is cut to the
          // range from 0 to the pixel's own alpha, which keeps the premultiplied colour valid.
          const auto sharp = [&](float ov, float bv) {
            return std::clamp(ov + 1.6f * cov * (ov - bv), 0.0f, o.a);
          };
          expected = bytesOf({sharp(o.r, b.r), sharp(o.g, b.g), sharp(o.b, b.b), o.a});
        }
        ASSERT_EQ(out.pixel(x, y), expected) << x << "," << y;
        if (c.kind == RetouchKind::sharpen) {
          const RGBA8 p = out.pixel(x, y);
          ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]);
        }
      }
    }
    // These 12 columns span two full dark and bright stripe pairs. At their middle the stroke's
    // path is at about y = 405, so the row is sampled where coverage is high.
    const double before = stripeContrast(in, 2050, 2062, 405);
    const double after = stripeContrast(out, 2050, 2062, 405);
    if (c.kind == RetouchKind::blur) {
      EXPECT_LT(after, before * 0.7);
    } else {
      EXPECT_GT(after, before);
    }
  }
}

}  // namespace
}  // namespace lumatel
