// Select subject, quick select and select sky with the on-device services on the shared test
// photos: what the self-test's vision checks expect a user to see.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/tools/SmartSelection.h"
#include "engine/tools/tests/FaceTestPictures.h"

namespace lumatel {
namespace {

// Runs the selection tools on two real photos and checks single pixels and area shares rather than
// exact masks, so small shifts of an outline do not fail a test. Each test loads a photo, makes a
// mask from it and reads the mask through MaskView; a missing photo skips the test.
constexpr const char* kPortrait = "grace_hopper.jpg";
constexpr const char* kLandscape = "picosdeeuropa_by_Aitzol_Berasategi.jpg";

// Holds the mask by reference, so the mask must be a named variable that outlives the view.
struct MaskView {
  const SelectionMask& mask;
  int width;
  int height;

  // Rows lie width bytes apart and nothing checks the range, so x and y must be inside the
  // picture.
  bool selected(int x, int y) const { return mask[static_cast<std::size_t>(y) * width + x] >= 128; }
  // The share of the rectangle's pixels that are selected.
  double share(const IRect& r) const {
    // An empty rectangle counts as 0, which also avoids dividing by zero below.
    if (r.w <= 0 || r.h <= 0) return 0;
    std::size_t count = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) count += selected(x, y) ? 1 : 0;
    }
    return static_cast<double>(count) / (static_cast<double>(r.w) * r.h);
  }
};

TEST(SmartSelectionPhotos, SubjectAndQuickSelectFindThePersonOfThePortrait) {
  for (const double scale : {1.0, 1.75}) {
    const std::optional<RGBABuffer> photo = testing::facePhoto(kPortrait, scale);
    if (!photo) GTEST_SKIP() << "photos/" << kPortrait << " of the shared test data is absent";
    SCOPED_TRACE("scale " + std::to_string(scale));
    const int W = photo->width(), H = photo->height(), cx = W / 2, cy = H / 2;

    const SelectionMask subject = SelectionTools::subjectMask(*photo);
    const MaskView s{subject, W, H};
    EXPECT_TRUE(s.selected(cx, cy)) << "the chest";
    EXPECT_TRUE(s.selected(cx, H / 3)) << "the face";
    EXPECT_FALSE(s.selected(5, 5)) << "the top-left corner";
    EXPECT_FALSE(s.selected(W - 6, 5)) << "the top-right corner";
    const double share = s.share({0, 0, W, H});
    EXPECT_GT(share, 0.15);
    EXPECT_LT(share, 0.9);

    // The points are about 36 pixels apart at either scale, so their discs of radius 15 do not
    // overlap.
    const std::vector<PointF> brushed{{double(cx), double(cy)}, {cx + 20.0, cy + 30.0}};
    const SelectionMask quick = SelectionTools::quickSelect(*photo, brushed, 15);
    const MaskView q{quick, W, H};
    EXPECT_TRUE(q.selected(cx, cy));
    EXPECT_FALSE(q.selected(5, 5));
  }
}

TEST(SmartSelectionPhotos, SkySelectsTheSkyOfTheLandscapeButNotTheGroundOrTheRock) {
  const std::optional<RGBABuffer> photo = testing::facePhoto(kLandscape);
  if (!photo) GTEST_SKIP() << "photos/" << kLandscape << " of the shared test data is absent";
  const int W = photo->width(), H = photo->height();
  const SelectionMask sky = SelectionTools::skyMask(*photo);
  const MaskView m{sky, W, H};
  EXPECT_GT(m.share({W / 20, H / 30, W / 3, H / 10}), 0.8) << "the blue sky at the top";
  EXPECT_LT(m.share({0, 8 * H / 10, W, H / 10}), 0.05) << "the ground and trees";
  // Multiplying before dividing keeps the integer percentages: 1000 x 600 gives columns 450 to 549
  // and rows 180 to 239.
  EXPECT_LT(m.share({45 * W / 100, 30 * H / 100, W / 10, H / 10}), 0.2) << "the rock tower";
}

}  // namespace
}  // namespace lumatel
