// The vision group: Select Subject, Quick Select, face landmarks and Smooth Skin on the
// portrait photo, Select Sky on the landscape photo.
//
// The vision service here is classical, not learned: Haar faces with fitted landmarks, pupils
// from the darkest part of each eye, subject and quick selection by a face-seeded grabCut, and
// the sky by colour and texture. The checks hold every threshold as written, so a pass shows
// that these methods work on the two committed photos, not on portraits in general.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/selftest/CheckText.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "app/selftest/SelfTestSwitches.h"
#include "engine/tools/FaceTools.h"
#include "engine/tools/SmartSelection.h"

namespace lumatel::LumatelSelfTest {
namespace {

// A byte of 128 or more counts as selected. The index is worked out first but used only after the
// range tests. Without x < width, a point past the right edge would read a pixel of the next row;
// the mask's size serves as the lower limit of the picture.
bool selected(const SelectionMask& mask, int width, std::int64_t x, std::int64_t y) {
  const std::size_t at = static_cast<std::size_t>(y * width + x);
  return x >= 0 && y >= 0 && x < width && at < mask.size() && mask[at] >= 128;
}

// The selected bytes of the mask inside the rectangle's part that lies in the picture.
std::int64_t selectedIn(const SelectionMask& mask, int width, int height, const IRect& r) {
  std::int64_t count = 0;
  // Clamping keeps every index inside the mask, provided the mask holds width x height bytes. The
  // ends are exclusive, so a rectangle wholly outside the picture counts 0.
  const std::int64_t top = std::max<std::int64_t>(r.y, 0),
                     bottom = std::min<std::int64_t>(r.y + r.h, height);
  const std::int64_t left = std::max<std::int64_t>(r.x, 0),
                     right = std::min<std::int64_t>(r.x + r.w, width);
  for (std::int64_t y = top; y < bottom; ++y) {
    for (std::int64_t x = left; x < right; ++x) {
      if (mask[static_cast<std::size_t>(y * width + x)] >= 128) ++count;
    }
  }
  return count;
}

// That count as a share of the whole rectangle; 0 for an empty rectangle.
double share(const SelectionMask& mask, int width, int height, const IRect& r) {
  if (r.w <= 0 || r.h <= 0) return 0;
  // The divisor is the full rectangle, so a part outside the picture counts as unselected: a 10 x
  // 10 rectangle half outside and otherwise fully selected gives 0.5.
  return static_cast<double>(selectedIn(mask, width, height, r)) / static_cast<double>(r.w * r.h);
}

// Cuts off the fraction, so a share of 0.155 passes a limit of 0.15 and still prints as 15.
std::string percent(double fraction) { return std::to_string(static_cast<int>(fraction * 100)); }

// The mean over the rectangle's interior of |green - a quarter of its four neighbours' green|:
// how much fine texture the rectangle holds.
double detail(const RGBABuffer& buffer, const IRect& r) {
  double total = 0;
  std::int64_t count = 0;
  // The loops stay one pixel inside the rectangle so that all four neighbours lie in it too. A
  // flat area or an even ramp adds 0: green 100 between 90 and 110, with 100 above and below,
  // averages to 100. A rectangle under 3 pixels wide or high has no interior and gives 0.
  for (std::int64_t y = r.y + 1; y <= r.y + r.h - 2; ++y) {
    for (std::int64_t x = r.x + 1; x <= r.x + r.w - 2; ++x) {
      const double neighbours = px(buffer, x - 1, y)[1] + px(buffer, x + 1, y)[1] +
                                px(buffer, x, y - 1)[1] + px(buffer, x, y + 1)[1];
      total += std::abs(px(buffer, x, y)[1] - neighbours / 4);
      ++count;
    }
  }
  return count == 0 ? 0 : total / static_cast<double>(count);
}

void subject(STest& t, const RGBABuffer& photo) {
  const int w = photo.width(), h = photo.height();
  SelectionMask mask;
  try {
    mask = SelectionTools::subjectMask(photo);
  } catch (const std::exception& error) {
    // An exception becomes one failed check, and vision() goes on with the next part.
    t.check(false, std::string("Select Subject ran (") + error.what() + ")");
    return;
  }
  t.check(selected(mask, w, w / 2, h / 2) && selected(mask, w, w / 2, h / 3),
          "Select Subject: the person (face and chest) is selected");
  // w - 6 is as far from the last column as 5 is from the first.
  t.check(!selected(mask, w, 5, 5) && !selected(mask, w, w - 6, 5),
          "Select Subject: the background corners are not");
  // Catches masks that pass the point checks above yet cover almost nothing or almost everything.
  const double whole = share(mask, w, h, {0, 0, w, h});
  t.check(whole > 0.15 && whole < 0.9,
          "Select Subject: a sensible share of the photo (" + percent(whole) + "%)");
}

void quick(STest& t, const RGBABuffer& photo) {
  const int w = photo.width(), h = photo.height();
  const std::vector<PointF> points{{double(w / 2), double(h / 2)},
                                   {double(w / 2 + 20), double(h / 2 + 30)}};
  try {
    const SelectionMask mask = SelectionTools::quickSelect(photo, points, 15);
    t.check(selected(mask, w, w / 2, h / 2) && !selected(mask, w, 5, 5),
            "Quick Select: brushing the person selects the person, not the background");
  } catch (const std::exception& error) {
    t.check(false, std::string("Quick Select ran (") + error.what() + ")");
  }
}

// The list must not be empty, since front() is used without a test; facesAndSkin() sees to that.
// Smoothing gets all the faces, but the measurements are taken on the first.
void skin(STest& t, const RGBABuffer& photo, const std::vector<FaceInfo>& faces) {
  const int w = photo.width(), h = photo.height();
  const FaceInfo& face = faces.front();
  const double fx = face.bounds.origin.x, fy = face.bounds.origin.y;
  const double fw = face.bounds.size.width, fh = face.bounds.size.height;
  const RGBABuffer smoothed = FaceTools::smoothSkin(photo, faces, 70);
  const SelectionMask skinMask = FaceTools::skinMask(photo, faces);

  const IRect box = IRect::covering(face.bounds);
  const double skinShare = share(skinMask, w, h, box);
  t.check(skinShare > 0.3 && skinShare < 0.95,
          "Smooth Skin finds the skin of the face (" + percent(skinShare) + "% of the face box)");

  // A patch of cheek given in fractions of the face box. For a 200 x 200 box at (100, 100) it
  // starts at (132, 184) and is 32 x 24.
  const IRect cheek{static_cast<std::int64_t>(fx + 0.16 * fw),
                    static_cast<std::int64_t>(fy + 0.42 * fh), static_cast<std::int64_t>(0.16 * fw),
                    static_cast<std::int64_t>(0.12 * fh)};
  // The two checks below hold the remaining texture between 15% and 80% of what was there. If the
  // patch had no texture to begin with, both would fail, as the comparisons are strict.
  const double before = detail(photo, cheek), after = detail(smoothed, cheek);
  t.check(after < 0.8 * before, "Smooth Skin: fine cheek texture is softened (" +
                                    number("%.2f", before) + " → " + number("%.2f", after) + ")");
  t.check(after > 0.15 * before, "Smooth Skin stays tasteful: some real skin texture is kept (" +
                                     number("%.2f", after) + " > 15% of " + number("%.2f", before) +
                                     ")");

  // The face box widened by 5% on each side and by a quarter of its height above and below. Any
  // changed pixel beyond it fails the check.
  const IRect keep = IRect::covering(RectF(fx - 0.05 * fw, fy - 0.25 * fh, fw * 1.1, fh * 1.5));
  t.check(changedOutside(smoothed, photo, keep) == 0,
          "Smooth Skin: nothing outside the face changes");

  // Without a detected pupil this check is left out and adds no line.
  if (face.leftPupil) {
    const auto px0 = static_cast<std::int64_t>(face.leftPupil->x);
    const auto py0 = static_cast<std::int64_t>(face.leftPupil->y);
    int sum = 0;
    for (std::int64_t y = py0 - 3; y <= py0 + 3; ++y) {
      for (std::int64_t x = px0 - 3; x <= px0 + 3; ++x) {
        sum += std::abs(px(smoothed, x, y)[1] - px(photo, x, y)[1]);
      }
    }
    // The block is 7 x 7 = 49 pixels, so 147 means an average change in green below 3. The printed
    // average is cut to a whole number: a sum of 146 shows as 2.
    t.check(sum < 147, "Smooth Skin: the eye keeps its detail (average change " +
                           std::to_string(sum / 49) + ")");
  }
  t.check(maxDiff(FaceTools::smoothSkin(photo, faces, 0), photo) == 0,
          "Smooth Skin at strength 0 changes nothing");
}

void facesAndSkin(STest& t, const RGBABuffer& photo) {
  std::vector<FaceInfo> faces;
  try {
    faces = FaceTools::faces(photo);
  } catch (const std::exception& error) {
    t.check(false, std::string("Face landmarks ran (") + error.what() + ")");
    return;
  }
  // The test for an empty list comes first, so front() is never reached without a face. The skin
  // checks then run even if the eye has too few points.
  t.check(!faces.empty() && faces.front().leftEye.size() >= 4,
          "Face landmarks found (" + std::to_string(faces.size()) + " face, eyes, brows, lips)");
  if (!faces.empty()) skin(t, photo, faces);
}

void sky(STest& t, const RGBABuffer& photo) {
  const int w = photo.width(), h = photo.height();
  const SelectionMask mask = SelectionTools::skyMask(photo);
  // Places are fractions of the photo, so they hold at any size. At 1200 x 900 this is 400 x 90
  // pixels from (60, 30).
  const double top = share(mask, w, h, {w / 20, h / 30, w / 3, h / 10});
  t.check(top > 0.8, "Select Sky: the blue sky at the top is selected (" + percent(top) + "%)");
  const double ground = share(mask, w, h, {0, 8 * h / 10, w, h / 10});
  t.check(ground < 0.05, "Select Sky: the ground and trees are not (" + percent(ground) + "%)");
  // Multiplying before dividing matters in whole numbers: 45 * w / 100 gives 67 for a width of
  // 150, while 45 / 100 alone would be 0.
  const double rock = share(mask, w, h, {45 * w / 100, 30 * h / 100, w / 10, h / 10});
  t.check(rock < 0.2, "Select Sky: the rock tower is not sky (" + percent(rock) + "%)");
}

}  // namespace

// A missing portrait ends the group at once, before the sky photo is tried. The landscape is
// loaded only after the portrait checks, so their results are kept when it is missing.
void vision(STest& t, const std::filesystem::path& folder) {
  const std::optional<RGBABuffer> portrait = load(folder, portraitPhotoName());
  if (!portrait) {
    t.check(false,
            "Test photo " + std::string(portraitPhotoName()) + " found in " + folder.string());
    return;
  }
  subject(t, *portrait);
  quick(t, *portrait);
  facesAndSkin(t, *portrait);

  const std::optional<RGBABuffer> landscape = load(folder, skyPhotoName());
  if (!landscape) {
    t.check(false, "Test photo " + std::string(skyPhotoName()) + " found");
    return;
  }
  sky(t, *landscape);
}

void vision(STest& t) { vision(t, imagesDir()); }

}  // namespace lumatel::LumatelSelfTest
