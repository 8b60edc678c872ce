/*
 * Checks the face tools in three stages that feed each other: faces read from a landmark service,
 * the skin mask drawn from those faces, and the smoothing weighted by that mask. The synthetic
 * tests build pictures and faces by hand, so that expected values can be worked out or recomputed
 * beside the tool's own result. Where the tool blurs just part of a picture, the result is held
 * byte for byte to a blur of the whole. The portrait tests at the end run the whole chain on a
 * photo and skip themselves when it cannot be loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/LumatelCI.h"
#include "engine/core/SeededRandom.h"
#include "engine/tools/FaceTools.h"
#include "engine/tools/SkinMask.h"
#include "engine/tools/tests/FaceTestPictures.h"
#include "engine/tools/tests/ToolPictures.h"
#include "platform/imagefx/GaussianBlur.h"
#include "platform/vision/FaceLandmarkService.h"
#include "platform/vision/HaarFaceDetector.h"
#include "platform/vision/VisionError.h"

namespace lumatel {
namespace {

using Mask = std::vector<std::uint8_t>;

RGBABuffer uniform(int width, int height, RGBA8 pixel) {
  return testing::picture(width, height, [&](int, int) { return pixel; });
}

// Skin tones with fine noise, alpha varying from fully transparent to opaque across the rows.
RGBABuffer noisySkin(int width, int height, std::uint64_t seed) {
  SeededRandom random(seed);
  return testing::picture(width, height, [&](int, int y) {
    // Rows 0 to 3 are fully transparent; row 4 has alpha 104, and row 80 is the first opaque one,
    // since 96 + 2 * 80 = 256 is capped at 255.
    const int alpha = y < 4 ? 0 : std::min(255, 96 + y * 2);
    const int n = static_cast<int>(random.next() % 41) - 20;
    const int straight[3] = {224 + n / 2, 172 + n, 140 + n};
    RGBA8 pixel{0, 0, 0, static_cast<std::uint8_t>(alpha)};
    for (int c = 0; c < 3; ++c) {
      // Premultiplied with rounding: 224 at alpha 104 gives (23296 + 127) / 255 = 91. Even 255
      // gives just the alpha, so no colour byte exceeds it.
      pixel[c] = static_cast<std::uint8_t>((std::clamp(straight[c], 0, 255) * alpha + 127) / 255);
    }
    return pixel;
  });
}

std::uint8_t at(const Mask& mask, int width, int x, int y) {
  return mask[static_cast<std::size_t>(y) * width + x];
}

bool sameBytes(const RGBABuffer& a, const RGBABuffer& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::memcmp(a.data(), b.data(), a.byteCount()) == 0;
}

std::vector<FaceInfo> detected(const std::vector<FaceObservation>& observations,
                               const RGBABuffer& picture) {
  // The fixed service has to stay in scope until faces() returns, so that the given observations,
  // not the picture's pixels, decide the result.
  ScopedFaceLandmarkService fake(std::make_shared<FixedFaceLandmarkService>(observations));
  return FaceTools::faces(picture);
}

// --- Faces from the service ---

TEST(FaceToolsFaces, TurnsTheServiceBoxAndPointsIntoTopLeftPicturePixels) {
  const RGBABuffer picture(800, 600);
  FaceLandmarks landmarks;
  struct Case {
    const char* region;
    LandmarkRegion FaceLandmarks::*given;
    std::vector<PointF> FaceInfo::*stored;
  };
  const Case cases[] = {
      {"leftEye", &FaceLandmarks::leftEye, &FaceInfo::leftEye},
      {"rightEye", &FaceLandmarks::rightEye, &FaceInfo::rightEye},
      {"leftEyebrow", &FaceLandmarks::leftEyebrow, &FaceInfo::leftBrow},
      {"rightEyebrow", &FaceLandmarks::rightEyebrow, &FaceInfo::rightBrow},
      {"outerLips", &FaceLandmarks::outerLips, &FaceInfo::lips},
      {"nose", &FaceLandmarks::nose, &FaceInfo::nose},
      {"faceContour", &FaceLandmarks::faceContour, &FaceInfo::contour},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Each region its own points, so that a region stored in the wrong field shows.
    landmarks.*cases[i].given = std::vector<PointF>{{300.0 + i, 400}, {10, 20.5 + i}};
  }
  landmarks.leftPupil = std::vector<PointF>{{250, 380}, {1, 1}};
  landmarks.rightPupil = std::vector<PointF>{};

  const std::vector<FaceInfo> faces = detected({{RectF(0.25, 0.25, 0.5, 0.5), landmarks}}, picture);
  ASSERT_EQ(faces.size(), 1u);
  const FaceInfo& face = faces[0];
  // The service's box is in fractions with y upward: left is 0.25 * 800 = 200, top is 600 - (0.25
  // + 0.5) * 600 = 150.
  EXPECT_EQ(face.bounds, RectF(200, 150, 400, 300));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Landmarks come in pixels, not fractions, and just y is flipped: 600 - 400 = 200 and 600 -
    // (20.5 + i) = 579.5 - i.
    const std::vector<PointF> expected{{300.0 + i, 200}, {10, 579.5 - i}};
    EXPECT_EQ(face.*cases[i].stored, expected) << cases[i].region;
  }
  ASSERT_TRUE(face.leftPupil.has_value());
  // The first point of the region is the pupil; an average with the second, (1, 1), would land
  // elsewhere.
  EXPECT_EQ(*face.leftPupil, (PointF{250, 220}));
  EXPECT_FALSE(face.rightPupil.has_value()) << "a pupil region without points";
}

TEST(FaceToolsFaces, KeepsTheServiceOrderAndGivesAFaceWithoutLandmarksOnlyItsBox) {
  const RGBABuffer picture(400, 200);
  FaceLandmarks partial;
  partial.nose = std::vector<PointF>{{100, 100}};
  const std::vector<FaceInfo> faces = detected(
      {{RectF(0.5, 0, 0.25, 0.5), std::nullopt}, {RectF(0, 0.5, 0.1, 0.1), partial}}, picture);
  ASSERT_EQ(faces.size(), 2u);
  // These boxes sit off the vertical middle, so a missed flip shows: the first has its top at 200
  // - 0.5 * 200 = 100 instead of 0, the second at 200 - 0.6 * 200 = 80 instead of 100.
  EXPECT_EQ(faces[0].bounds, RectF(200, 100, 100, 100));
  EXPECT_EQ(faces[1].bounds, RectF(0, 80, 40, 20));
  for (const FaceInfo& face : faces) {
    for (const auto* list : {&face.leftEye, &face.rightEye, &face.leftBrow, &face.rightBrow,
                             &face.lips, &face.contour}) {
      EXPECT_TRUE(list->empty());
    }
    EXPECT_FALSE(face.leftPupil || face.rightPupil);
  }
  EXPECT_TRUE(faces[0].nose.empty());
  EXPECT_EQ(faces[1].nose, (std::vector<PointF>{{100, 100}}));
}

TEST(FaceToolsFaces, NoFaceIsAnEmptyList) { EXPECT_TRUE(detected({}, RGBABuffer(64, 64)).empty()); }

// A real detector whose files are missing fails the request instead of finding nothing.
TEST(FaceToolsFaces, AMissingCascadeOrModelThrows) {
  struct Case {
    const char* name;
    HaarFaceDetectorFiles files;
  };
  const HaarFaceDetectorFiles installed;
  // Each case breaks one path and keeps the installed default for the other, so either missing
  // file has to cause the error by itself.
  const Case cases[] = {
      {"cascades", {"/nonexistent/haarcascades", installed.shapeModel}},
      {"model", {installed.cascadeFolder, "/nonexistent/shape_predictor_68_face_landmarks.dat"}},
  };
  const RGBABuffer blank = uniform(64, 64, {200, 200, 200, 255});
  for (const Case& c : cases) {
    ScopedFaceLandmarkService broken(std::make_shared<HaarFaceDetector>(c.files));
    EXPECT_THROW(FaceTools::faces(blank), VisionRequestError) << c.name;
  }
}

// --- Skin mask ---

// A 200 x 200 face box at (100, 100) of a 400 x 400 picture: its white ellipse is centred on
// (200, 176), reaching from y = 64 to 288.
FaceInfo squareFace() { return FaceInfo(RectF(100, 100, 200, 200)); }

TEST(FaceToolsSkinMask, KeepsSkinColoursInsideTheFaceEllipseOnly) {
  struct Case {
    const char* name;
    RGBA8 pixel;
    bool skin;
  };
  // The pixels are premultiplied: 112 * 255 / 128 brings the half-transparent red back to about
  // 223, close to the opaque 224. The chroma in the names follows the usual formula, for the skin
  // tone Cr = 128 + 0.5 * 224 - 0.419 * 172 - 0.081 * 140 = 156.6.
  const Case cases[] = {
      {"skin tone (Cb 103.2, Cr 156.6)", {224, 172, 140, 255}, true},
      {"the same tone at half alpha, tested unpremultiplied", {112, 86, 70, 128}, true},
      {"blue (Cb 166.4)", {90, 140, 200, 255}, false},
      {"grey (Cr 128, on the open bound)", {128, 128, 128, 255}, false},
  };
  for (const Case& c : cases) {
    const RGBABuffer picture = uniform(400, 400, c.pixel);
    const Mask mask = FaceTools::skinMask(picture, {squareFace()});
    ASSERT_EQ(mask.size(), 400u * 400u) << c.name;
    EXPECT_EQ(at(mask, 400, 200, 176), c.skin ? 255 : 0) << c.name;
    // The points above and below lie 24 and 22 pixels past the ellipse, clear of its softened
    // edge, so exactly 0 is expected even for skin colours.
    EXPECT_EQ(at(mask, 400, 200, 40), 0) << c.name << ": above the ellipse";
    EXPECT_EQ(at(mask, 400, 200, 310), 0) << c.name << ": below the ellipse";
    EXPECT_EQ(at(mask, 400, 20, 176), 0) << c.name << ": beside the ellipse";
  }
}

TEST(FaceToolsSkinMask, CutsOutRegionsOfThreePointsOrMoreAndTheLowerNose) {
  const RGBABuffer picture = uniform(400, 400, {224, 172, 140, 255});
  struct Case {
    const char* name;
    std::vector<PointF> eye;
    bool cut;
  };
  const Case cases[] = {
      {"no eye points", {}, false},
      {"two eye points", {{145, 145}, {175, 155}}, false},
      {"three eye points", {{145, 145}, {175, 145}, {160, 155}}, true},
  };
  for (const Case& c : cases) {
    FaceInfo face = squareFace();
    face.leftEye = c.eye;
    // The nose from y = 150 to 230: only its lower half, from 190 on, is cut out.
    face.nose = {{190, 150}, {210, 150}, {200, 230}};
    const Mask mask = FaceTools::skinMask(picture, {face});
    if (c.cut) {
      // An upper bound instead of 0, because the blur lets the surrounding skin bleed into so
      // small a hole.
      EXPECT_LT(at(mask, 400, 160, 150), 64) << c.name;
    } else {
      EXPECT_EQ(at(mask, 400, 160, 150), 255) << c.name;
    }
    EXPECT_LT(at(mask, 400, 200, 215), 64) << c.name << ": lower nose";
    EXPECT_GT(at(mask, 400, 200, 160), 200) << c.name << ": upper nose stays";
  }
}

TEST(FaceToolsSkinMask, IsAllZeroWithoutFaces) {
  const Mask mask = FaceTools::skinMask(uniform(64, 48, {224, 172, 140, 255}), {});
  ASSERT_EQ(mask.size(), 64u * 48u);
  EXPECT_TRUE(std::all_of(mask.begin(), mask.end(), [](std::uint8_t v) { return v == 0; }));
}

// The blur runs only around the drawn faces; it must give the bytes of blurring the whole
// canvas, also where a face runs off the picture's edges.
TEST(FaceToolsSkinMask, BlurringAroundTheFacesEqualsBlurringTheWholeCanvas) {
  struct Case {
    const char* name;
    RectF face;
    double sigma;
  };
  // The second box starts at x = -30 and the third runs to 340 in a picture 300 wide, so the area
  // to blur is cut at the picture's edges; the fourth box covers the whole picture.
  const Case cases[] = {
      {"inside", RectF(120, 90, 60, 60), 1.8},
      {"over the top-left corner", RectF(-30, -10, 80, 80), 2.4},
      {"over the bottom-right corner", RectF(250, 160, 90, 70), 15},
      {"larger than the picture", RectF(-100, -100, 600, 500), 18},
  };
  const RGBABuffer picture = noisySkin(300, 200, 7);
  for (const Case& c : cases) {
    FaceTools::SkinMask skin = FaceTools::drawnSkin(picture, {FaceInfo(c.face)});
    // Taken before soften() changes skin.mask in place, so both blurs start from the same drawn
    // mask.
    const Mask whole = FaceTools::blurredMask(skin.mask, 300, 200, c.sigma);
    FaceTools::soften(skin, 300, 200, c.sigma);
    EXPECT_EQ(skin.mask, whole) << c.name;
  }
}

// --- Skin smoothing ---

TEST(FaceToolsSmoothSkin, ReturnsAnEqualCopyWithoutFacesOrStrength) {
  const RGBABuffer picture = noisySkin(120, 100, 3);
  const std::vector<FaceInfo> face{FaceInfo(RectF(20, 20, 80, 70))};
  struct Case {
    const char* name;
    std::vector<FaceInfo> faces;
    double strength;
  };
  // NaN compares false with every number, so a check written as strength <= 0 would let it through
  // to the arithmetic.
  const Case cases[] = {
      {"no faces", {}, 70},
      {"strength 0", face, 0},
      {"negative strength", face, -20},
      {"strength NaN", face, std::numeric_limits<double>::quiet_NaN()},
  };
  for (const Case& c : cases) {
    const RGBABuffer out = FaceTools::smoothSkin(picture, c.faces, c.strength);
    // The bytes would also be equal if the result shared the input's memory; the caller must get a
    // buffer of its own.
    EXPECT_NE(out.data(), picture.data()) << c.name;
    EXPECT_TRUE(sameBytes(out, picture)) << c.name;
  }
}

TEST(FaceToolsSmoothSkin, StrengthAboveAHundredActsAsAHundred) {
  const RGBABuffer picture = noisySkin(160, 140, 5);
  const std::vector<FaceInfo> faces{FaceInfo(RectF(30, 40, 100, 90))};
  const RGBABuffer full = FaceTools::smoothSkin(picture, faces, 100);
  EXPECT_TRUE(sameBytes(FaceTools::smoothSkin(picture, faces, 250), full));
  EXPECT_FALSE(sameBytes(FaceTools::smoothSkin(picture, faces, 50), full));
  EXPECT_FALSE(sameBytes(picture, full));
}

TEST(FaceToolsSmoothSkin, KeepsAlphaTransparentPixelsAndColourWithinAlpha) {
  const RGBABuffer picture = noisySkin(160, 140, 9);
  const RGBABuffer out = FaceTools::smoothSkin(picture, {FaceInfo(RectF(10, 0, 140, 130))}, 100);
  int changed = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const RGBA8 before = picture.pixel(x, y), after = out.pixel(x, y);
      ASSERT_EQ(after[3], before[3]) << x << "," << y;
      if (before[3] == 0) {
        ASSERT_EQ(after, before) << x << "," << y;
      }
      for (int c = 0; c < 3; ++c) ASSERT_LE(after[c], after[3]) << x << "," << y;
      changed += after != before;
    }
  }
  // A tool that changed nothing would pass every check in the loop, so enough pixels must differ.
  EXPECT_GT(changed, 1000);
}

// The picture's blurs are computed only around the skin; the result must be the bytes of the
// rule applied with blurs of the whole picture, edges extended.
TEST(FaceToolsSmoothSkin, FollowsTheFrequencySeparationRuleWithWholePictureBlurs) {
  const RGBABuffer picture = noisySkin(180, 150, 11);
  const std::vector<FaceInfo> faces{FaceInfo(RectF(-20, 30, 120, 110)),
                                    FaceInfo(RectF(120, -10, 50, 60))};
  const double strength = 64;
  const RGBABuffer out = FaceTools::smoothSkin(picture, faces, strength);

  const Mask mask = FaceTools::skinMask(picture, faces);
  // The edge pixels are extended before the blur, so that nothing from beyond the picture darkens
  // its border; the crop then brings the result back to the picture's size.
  const auto blurred = [&](double sigma) {
    return LumatelCI::render(
        gaussianBlur(LumatelCI::image(picture).clampedToExtent(), sigma).cropped({0, 0, 180, 150}),
        180, 150);
  };
  // Both sigmas come from the wider face, 120 across, and serve both faces: 0.014 * 120 = 1.68
  // stays above its floor of 1.5, while 0.0025 * 120 = 0.3 is raised to 0.6.
  const RGBABuffer large = blurred(std::max(0.014 * 120, 1.5));
  const RGBABuffer small = blurred(std::max(0.0025 * 120, 0.6));
  const float amount = static_cast<float>(strength / 100 * 0.7);
  int moved = 0;
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 180; ++x) {
      const RGBA8 s = picture.pixel(x, y), l = large.pixel(x, y), f = small.pixel(x, y);
      const std::uint8_t m = at(mask, 180, x, y);
      RGBA8 expected = s;
      if (m != 0 && s[3] != 0) {
        const float k = m / 255.0f * amount;
        const float d =
            std::fabs(0.3f * (l[0] - s[0]) + 0.59f * (l[1] - s[1]) + 0.11f * (l[2] - s[2])) /
            255.0f;
        // The weight falls as the brightness gap d to the large blur grows, which keeps edges: a
        // gap of 0.07, about 18 levels, gives exp(-0.5) = 0.61, and 0.2 gives 0.017.
        const float e = std::exp(-(d * d) / 0.0098f);
        for (int c = 0; c < 3; ++c) {
          // The target is the large blur plus 35 % of the fine detail that the small blur removes;
          // k * e sets how far the pixel moves toward it.
          const float v = s[c] + k * e * ((l[c] + 0.35f * (s[c] - f[c])) - s[c]);
          // Capped at the pixel's alpha before 0.5 is added; alpha is a whole number, so the
          // truncation cannot lift the colour above it.
          expected[c] = static_cast<std::uint8_t>(std::max(std::min(v, float(s[3])), 0.0f) + 0.5f);
        }
      }
      ASSERT_EQ(out.pixel(x, y), expected) << x << "," << y;
      moved += expected != s;
    }
  }
  EXPECT_GT(moved, 1000);
}

// --- The on-device detector on a real portrait ---

double detail(const RGBABuffer& picture, const IRect& r) {
  // Mean distance of the green byte from the average of its four neighbours: 100 among 90, 90, 110
  // and 90 adds 5, a flat area or an even ramp 0. The outermost pixels of `r` serve as neighbours
  // only, so `r` must lie in the picture; one less than 3 pixels wide or high gives 0.
  double sum = 0;
  int count = 0;
  for (std::int64_t y = r.y + 1; y <= r.y + r.h - 2; ++y) {
    for (std::int64_t x = r.x + 1; x <= r.x + r.w - 2; ++x) {
      const double neighbours = picture.pixel(x - 1, y)[1] + picture.pixel(x + 1, y)[1] +
                                picture.pixel(x, y - 1)[1] + picture.pixel(x, y + 1)[1];
      sum += std::fabs(picture.pixel(x, y)[1] - neighbours / 4);
      ++count;
    }
  }
  return count == 0 ? 0 : sum / count;
}

// Tests the bounding box of the points, edges included, not the polygon itself. Without points the
// starting limits stay crossed and the answer is false.
bool inside(const PointF& p, const std::vector<PointF>& polygonPoints) {
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const PointF& q : polygonPoints) {
    minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
  }
  return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
}

TEST(FaceToolsPortrait, FindsOneFaceWithBothPupilsInsideTheirEyes) {
  for (const double scale : {1.0, 1.75}) {
    const std::optional<RGBABuffer> photo = testing::facePhoto("grace_hopper.jpg", scale);
    if (!photo) {
      GTEST_SKIP() << "photos/grace_hopper.jpg of the shared test data is absent";
    }
    const std::vector<FaceInfo> faces = FaceTools::faces(*photo);
    ASSERT_EQ(faces.size(), 1u) << "scale " << scale;
    const FaceInfo& face = faces[0];
    EXPECT_GT(face.bounds.size.width, 0.3 * photo->width()) << "scale " << scale;
    ASSERT_TRUE(face.leftPupil && face.rightPupil) << "scale " << scale;
    EXPECT_TRUE(inside(*face.leftPupil, face.leftEye)) << "scale " << scale;
    EXPECT_TRUE(inside(*face.rightPupil, face.rightEye)) << "scale " << scale;
    // Left means left in the picture, not the person's own left.
    EXPECT_LT(face.leftPupil->x, face.rightPupil->x) << "scale " << scale;
    for (const auto* region : {&face.leftEye, &face.rightEye, &face.lips, &face.nose}) {
      for (const PointF& p : *region) {
        EXPECT_TRUE(p.x > face.bounds.minX() && p.x < face.bounds.maxX() &&
                    p.y > face.bounds.minY() && p.y < face.bounds.maxY())
            << "scale " << scale << ": landmark outside the face box";
      }
    }
    // The 68-point landmark layout has 17 points along the jaw and 12 around the outer lips;
    // another count means that points were lost or put into the wrong region.
    EXPECT_EQ(face.contour.size(), 17u);
    EXPECT_EQ(face.lips.size(), 12u);
  }
}

// What a user checks after smoothing a portrait: the skin of the face is found, the cheek's
// fine texture softened but not wiped out, the eye and everything outside the face untouched.
// The cheek is softened less than the 20 % a portrait with finer texture shows: this one's
// wrinkles differ enough from the large blur that the edge weight keeps most of them.
TEST(FaceToolsPortrait, SmoothsTheSkinOfTheFaceAndNothingElse) {
  struct Case {
    double scale;
    double cheekRatio;  // the texture kept on the cheek is below this share of the original
  };
  for (const Case& c : {Case{1.0, 0.85}, Case{1.75, 0.95}}) {
    const std::optional<RGBABuffer> photo = testing::facePhoto("grace_hopper.jpg", c.scale);
    if (!photo) {
      GTEST_SKIP() << "photos/grace_hopper.jpg of the shared test data is absent";
    }
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    const int W = photo->width(), H = photo->height();
    const std::vector<FaceInfo> faces = FaceTools::faces(*photo);
    ASSERT_FALSE(faces.empty());
    const FaceInfo& face = faces[0];
    EXPECT_GE(face.leftEye.size(), 4u);
    const double x = face.bounds.origin.x, y = face.bounds.origin.y;
    const double w = face.bounds.size.width, h = face.bounds.size.height;

    const RGBABuffer smoothed = FaceTools::smoothSkin(*photo, faces, 70);
    const Mask skin = FaceTools::skinMask(*photo, faces);
    const IRect box = IRect::covering(face.bounds);
    const IRect visible = box.intersection({0, 0, W, H});
    int selected = 0;
    for (std::int64_t j = visible.y; j < visible.maxY(); ++j) {
      for (std::int64_t i = visible.x; i < visible.maxX(); ++i) selected += skin[j * W + i] >= 128;
    }
    // Pixels are counted in the visible part but divided by the whole box, so a face box that runs
    // off the picture lowers the share.
    const double share = static_cast<double>(selected) / static_cast<double>(box.w * box.h);
    EXPECT_GT(share, 0.3);
    EXPECT_LT(share, 0.95);

    // A patch beside the nose, placed by shares of the face box: in a 200 x 200 box it is 32 x 24
    // pixels, starting 32 right of and 84 below the box's corner.
    const IRect cheek{static_cast<std::int64_t>(x + 0.16 * w),
                      static_cast<std::int64_t>(y + 0.42 * h), static_cast<std::int64_t>(0.16 * w),
                      static_cast<std::int64_t>(0.12 * h)};
    const double before = detail(*photo, cheek), after = detail(smoothed, cheek);
    // With a texture of 4.0 before, the result at scale 1.0 must fall below 3.4, and by the next
    // check stay above 0.6, so neither doing nothing nor a plain blur to flat colour passes.
    EXPECT_LT(after, c.cheekRatio * before) << "cheek texture " << before << " -> " << after;
    EXPECT_GT(after, 0.15 * before) << "cheek texture " << before << " -> " << after;

    // The face box widened by 5 % on each side and by 25 % of its height above and below, which
    // leaves room for the mask's soft edge; beyond it not one byte may change.
    const IRect keep = IRect::covering(RectF(x - 0.05 * w, y - 0.25 * h, 1.1 * w, 1.5 * h));
    int changedOutside = 0;
    for (int j = 0; j < H; ++j) {
      for (int i = 0; i < W; ++i) {
        const bool kept = i >= keep.x && i < keep.maxX() && j >= keep.y && j < keep.maxY();
        if (!kept) changedOutside += photo->pixel(i, j) != smoothed.pixel(i, j);
      }
    }
    EXPECT_EQ(changedOutside, 0);

    ASSERT_TRUE(face.leftPupil.has_value());
    const int px = static_cast<int>(face.leftPupil->x), py = static_cast<int>(face.leftPupil->y);
    int eyeChange = 0;
    for (int j = py - 3; j <= py + 3; ++j) {
      for (int i = px - 3; i <= px + 3; ++i) {
        eyeChange += std::abs(smoothed.pixel(i, j)[1] - photo->pixel(i, j)[1]);
      }
    }
    // 147 is an average change of 3 levels over the 49 pixels. The eye is cut out of the mask, but
    // the mask's blur can leave a little weight there, so a small change is allowed.
    EXPECT_LT(eyeChange, 147) << "the eye's 7 x 7 block changed by " << eyeChange;

    EXPECT_TRUE(sameBytes(FaceTools::smoothSkin(*photo, faces, 0), *photo));
  }
}

}  // namespace
}  // namespace lumatel
