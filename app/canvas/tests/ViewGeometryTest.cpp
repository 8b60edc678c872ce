/*
 * Checks the arithmetic behind fitting, stepping, clamping and placing a picture in a view. The
 * functions take plain sizes, rectangles and numbers, so no widget, model or session is needed.
 * Most cases are tables of inputs and expected zooms, with rows on both sides of a limit.
 */
#include <gtest/gtest.h>

#include "app/canvas/ViewGeometry.h"

namespace lumatel {
namespace {

using namespace ViewGeometry;

TEST(ViewGeometryTest, FitLeavesTheMarginAndStaysWithinItsLimits) {
  struct Row {
    SizeF view, picture;
    double zoom;
  };
  const Row rows[] = {
      {{850, 650}, {1000, 500}, 0.8},    // the width decides: 800 / 1000
      {{850, 650}, {400, 300}, 2.0},     // both sides decide alike
      {{850, 650}, {500, 1000}, 0.6},    // the height decides: 600 / 1000
      {{850, 650}, {10, 10}, 32},        // never more than 32
      {{850, 650}, {100000, 10}, 0.01},  // never less than 0.01
      {{40, 40}, {100, 100}, 0.01},      // a view smaller than its margin
  };
  for (const Row& row : rows) {
    EXPECT_DOUBLE_EQ(fitZoom(row.view, row.picture), row.zoom)
        << row.picture.width << " x " << row.picture.height;
  }
}

// A preset within about one percent of the current zoom counts as reached: from 1.48 a step in
// goes to 1.5, but from 1.49 on to 2. Beyond the ends the nearest end preset is the answer, so a
// step in from 40 lowers the zoom to 32 and a step out from 0.02 raises it to 0.05.
TEST(ViewGeometryTest, StepsGoToTheNextPresetBeyondTheTolerance) {
  struct Row {
    double from;
    bool in;
    double to;
  };
  const Row rows[] = {
      {1.0, true, 1.5},    {1.48, true, 1.5},    {1.49, true, 2},      {1.5, true, 2},
      {0.995, true, 1.5},  {31.7, true, 32},     {40, true, 32},       {0.001, true, 0.05},
      {1.0, false, 0.667}, {1.011, false, 1},    {0.05, false, 0.05},  {0.02, false, 0.05},
      {64, false, 32},     {0.34, false, 0.333}, {0.333, false, 0.25},
  };
  for (const Row& row : rows) {
    EXPECT_DOUBLE_EQ(zoomStepTarget(row.from, row.in), row.to)
        << row.from << (row.in ? " in" : " out");
  }
}

// The upper limit is twice the 32 at which fitting stops.
TEST(ViewGeometryTest, ClampKeepsZoomsBetweenAHundredthAndSixtyFour) {
  EXPECT_DOUBLE_EQ(clampZoom(100), 64);
  EXPECT_DOUBLE_EQ(clampZoom(0), 0.01);
  EXPECT_DOUBLE_EQ(clampZoom(-3), 0.01);
  EXPECT_DOUBLE_EQ(clampZoom(3), 3);
}

// The input is a plane point with y upwards, so a pan of -20 moves the picture down.
TEST(ViewGeometryTest, TheTransformCentresThePictureAndAddsThePan) {
  const SizeF picture{400, 300};
  const RectF bounds(0, 0, 850, 650);
  const AffineTransform t = viewTransform(picture, bounds, 2, PointF{10, -20});
  const PointF centre = t.apply({200, 150});
  EXPECT_DOUBLE_EQ(centre.x, 425 + 10);
  EXPECT_DOUBLE_EQ(centre.y, 325 - 20);
  // Plane point (0, 0), the picture's bottom-left corner, lies half the scaled picture away.
  const PointF corner = t.apply({0, 0});
  EXPECT_DOUBLE_EQ(corner.x, 435 - 400);
  EXPECT_DOUBLE_EQ(corner.y, 305 - 300);
}

TEST(ViewGeometryTest, NearestMagnificationStartsAtTwo) {
  EXPECT_FALSE(magnifiesNearest(1.999));
  EXPECT_TRUE(magnifiesNearest(2.0));
}

}  // namespace
}  // namespace lumatel
