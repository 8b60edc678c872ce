// Transforms of the active layer as the canvas drives them: starting in each mode, switching
// modes from what is shown (the warp net spread by the homography of the shown corners),
// applying as one step, cancelling, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/model/tests/LivePictureFixture.h"

namespace lumatel {
namespace {

using Corners = TransformSession::Corners;
using Net = TransformSession::WarpNet;

const IRect kSelected{40, 30, 100, 50};
const std::string kFreeHint =
    "Drag inside to move, corners to scale (Shift keeps proportions), outside a corner to "
    "rotate. Return applies.";
const std::string kPerspectiveHint = "Drag the four corners. Return applies, Esc cancels.";
const std::string kWarpHint = "Drag the 16 warp points. Return applies, Esc cancels.";
const std::string kLocked =
    "\u201CPhoto\u201D is locked. Unlock it in the Layers panel to change it.";

// The points compared come out of rotations and projective maps, so they are held to 1e-9 rather
// than to exact equality, which rounding alone would break.
void expectNear(const PointF& got, const PointF& expected, const std::string& what) {
  EXPECT_NEAR(got.x, expected.x, 1e-9) << what;
  EXPECT_NEAR(got.y, expected.y, 1e-9) << what;
}

void expectCorners(const Corners& got, const Corners& expected) {
  for (std::size_t i = 0; i < 4; ++i)
    expectNear(got[i], expected[i], "corner " + std::to_string(i));
}

struct TransformFixture : LivePictureFixture {
  // Needs a running transform, because it dereferences whatever model.transform() returns. The
  // table's loop asserts that the session exists before it calls a row's check.
  TransformSession& running() { return *model.transform(); }
  void select(const IRect& rect) {
    // The selection is committed, not just set, so it belongs to the prepared history and to the
    // fingerprint a row is later compared with.
    document->setSelection(Selection::make(Path::rect(rect.cgRect()), SelectionOp::replace, nullptr,
                                           kWidth, kHeight, false));
    document->commit("Select");
  }
  // What the canvas does after each drag.
  void redraw() { document->previewTransform(running()); }
  // The mean difference of the photo's bytes from another picture.
  double meanDifference(const RGBABuffer& other) const {
    // Both pictures are walked by the photo's own byte count, so the other one must be at least as
    // large. The mean runs over all bytes of all pixels, on a scale of 0 to 255.
    const RGBABuffer now = photoPixels();
    double sum = 0;
    for (std::size_t i = 0; i < now.byteCount(); ++i) {
      sum += std::abs(int(now.data()[i]) - int(other.data()[i]));
    }
    return sum / static_cast<double>(now.byteCount());
  }
};

// The selected rectangle turned by 30 degrees about its centre, as the free transform's handles
// show it: top-left, top-right, bottom-right, bottom-left.
Corners turnedSelection() {
  // The cosine and sine of 30 degrees. The top-left offset (-50, -25) becomes (90 - 43.3 + 12.5,
  // 55 - 25 - 21.7), about (59.2, 8.3).
  const double c = std::sqrt(3.0) / 2, s = 0.5;
  const auto turned = [&](double dx, double dy) {
    return PointF{90 + c * dx - s * dy, 55 + s * dx + c * dy};
  };
  return {turned(-50, -25), turned(50, -25), turned(50, 25), turned(-50, 25)};
}
// The same turn as turnedSelection(), built as a matrix. The chain acts on a point from its last
// call to its first: the centre (90, 55) of kSelected goes to the origin, the turn follows, then
// the centre goes back. Changing kSelected means changing both functions.
AffineTransform turnAboutCentre() {
  return AffineTransform::translation(90, 55).rotatedBy(M_PI / 6).translatedBy(-90, -55);
}

// Each row gets a fresh fixture, so no row depends on another. What prepare leaves behind is the
// baseline: run is judged by the steps it adds, by whether a session is left, by whether the
// picture still has the baseline's fingerprint, and by the status text.
TEST(TransformOperations, StartsSwitchesEndsAndRefusals) {
  using Step = std::function<void(TransformFixture&)>;
  struct Row {
    std::string name;
    Step prepare;  // committed before the transform starts
    Step run;
    std::vector<std::string> added;  // steps after the prepared ones
    // Whether a transform session still exists once run has returned.
    bool running;
    // False means a preview that differs from the committed picture is still showing.
    bool committedPicture;  // the picture is the last commit's
    std::string status;
    Step check;
  };
  // Stands in where a row has no work to do, since calling an empty std::function would throw.
  const Step nothing = [](TransformFixture&) {};
  const Step selected = [](TransformFixture& f) { f.select(kSelected); };
  const Row rows[] = {
      {"warp over a 100 x 50 selection",
       selected,
       [](TransformFixture& f) { f.model.beginTransform(TransformMode::warp); },
       {},
       true,
       true,
       kWarpHint,
       [](TransformFixture& f) {
         EXPECT_EQ(f.model.transformMode(), TransformMode::warp);
         // The net is stored row by row from the top-left, so i % 4 is the column and i / 4 the
         // row, with points a third of the selection apart. Point 5 is column 1, row 1: (40 +
         // 33.3, 30 + 16.7).
         for (int i = 0; i < 16; ++i) {
           expectNear(f.running().warp()[i], {40 + 100.0 * (i % 4) / 3, 30 + 50.0 * (i / 4) / 3},
                      "point " + std::to_string(i));
         }
       }},
      {"free, turned, then perspective",
       selected,
       [](TransformFixture& f) {
         f.model.beginTransform(TransformMode::free);
         // Setting the transform changes only the session. The redraw has to follow before the
         // photo's pixels show the turn and can be kept for comparison.
         f.running().setAffine(turnAboutCentre());
         f.redraw();
         const RGBABuffer turned = f.photoPixels();
         f.model.setTransformMode(TransformMode::perspective);
         // The same shape is now drawn from four corners instead of a matrix, so single bytes may
         // differ slightly; half a level on average is allowed.
         EXPECT_LT(f.meanDifference(turned), 0.5) << "the picture does not jump";
       },
       {},
       true,
       false,
       kFreeHint,
       [](TransformFixture& f) {
         // The mode has changed, yet the row expects the hint of the free transform: switching
         // modes leaves the status as beginTransform() set it.
         EXPECT_EQ(f.model.transformMode(), TransformMode::perspective);
         expectCorners(f.running().corners(), turnedSelection());
       }},
      {"warp, then perspective: the net's outer corners",
       selected,
       [](TransformFixture& f) {
         f.model.beginTransform(TransformMode::warp);
         // Points 0 and 15 are outer corners and point 5 is an inner one. Only the outer corners
         // can carry over into a perspective, so moving all three shows that the inner point has
         // no say in the result.
         Net net = f.running().warp();
         net[0] = {30, 20};
         net[5] = {80, 50};
         net[15] = {150, 95};
         f.running().setWarp(net);
         // There is no redraw() in this row, yet it expects a picture other than the committed
         // one, so the switch itself has to draw the preview.
         f.model.setTransformMode(TransformMode::perspective);
       },
       {},
       true,
       false,
       kWarpHint,
       [](TransformFixture& f) {
         const Net& net = f.running().warp();
         // Corners run clockwise from the top-left while the net runs row by row, hence the order
         // 0, 3, 15, 12. Points 3 and 12 were not moved and still sit at (140, 30) and (40, 80).
         expectCorners(f.running().corners(), {PointF{30, 20}, net[3], PointF{150, 95}, net[12]});
       }},
      {"the mode already set: the net is spread again",
       selected,
       [](TransformFixture& f) {
         f.model.beginTransform(TransformMode::warp);
         Net net = f.running().warp();
         // Only an inner point is dragged, so the outer corners still match the selection.
         // Spreading the net from them again brings back the even net, and with it the committed
         // picture.
         net[5] = {0, 0};
         f.running().setWarp(net);
         f.model.setTransformMode(TransformMode::warp);
       },
       {},
       true,
       true,
       kWarpHint,
       [](TransformFixture& f) {
         expectNear(f.running().warp()[5], {40 + 100.0 / 3, 30 + 50.0 / 3}, "point 5");
       }},
      {"free takes up its own transform again",
       selected,
       [](TransformFixture& f) {
         f.model.beginTransform(TransformMode::free);
         f.running().setAffine(AffineTransform::translation(10, 5));
         f.redraw();
         // Taken while the moved picture is on show, to be compared after the detour through
         // perspective.
         const std::uint64_t moved = f.document->fingerprint();
         f.model.setTransformMode(TransformMode::perspective);
         f.running().setCorners({PointF{0, 0}, PointF{200, 10}, PointF{180, 150}, PointF{20, 120}});
         f.redraw();
         f.model.setTransformMode(TransformMode::free);
         // Nothing is redrawn between the switch and this line, so setTransformMode() must bring
         // back the picture of the free transform by itself.
         EXPECT_EQ(f.document->fingerprint(), moved);
       },
       {},
       true,
       false,
       kFreeHint,
       [](TransformFixture& f) {
         EXPECT_EQ(f.model.transformMode(), TransformMode::free);
         // The corners set in perspective mode did not overwrite the free transform's own matrix;
         // the session keeps the two apart.
         EXPECT_EQ(f.running().affine(), AffineTransform::translation(10, 5));
       }},
      {"applied: one step, undone in one",
       nothing,
       [](TransformFixture& f) {
         f.startMovedTransform();
         const std::uint64_t moved = f.document->fingerprint();
         f.model.applyTransform();
         // Applying must keep exactly the picture the preview showed.
         EXPECT_EQ(f.document->fingerprint(), moved);
         EXPECT_EQ(f.model.transformMode(), TransformMode::free);
         // One undo returns to the committed picture. The steps still list "Transform" afterwards,
         // so the list includes undone steps and the row expects it as added.
         f.model.undo();
       },
       {"Transform"},
       false,
       true,
       kFreeHint,
       nothing},
      {"cancelled",
       nothing,
       [](TransformFixture& f) {
         f.startMovedTransform();
         // Cancelling has to put the committed picture back without a redraw() and without leaving
         // a step.
         f.model.cancelTransform();
       },
       {},
       false,
       true,
       kFreeHint,
       nothing},
      {"started again while running: the running one is dropped, not applied",
       nothing,
       [](TransformFixture& f) {
         f.startMovedTransform();
         // No step is expected from this, and the picture must be the committed one again: the
         // moved preview is thrown away before the new session starts.
         f.model.beginTransform(TransformMode::perspective);
       },
       {},
       true,
       true,
       kPerspectiveHint,
       [](TransformFixture& f) {
         // The new session took its original from the restored photo, not from the moved preview
         // of the dropped one.
         EXPECT_TRUE(sameBytes(f.photoPixels(), f.running().original().toBuffer()));
       }},
      {"a locked layer",
       [](TransformFixture& f) {
         // The lock is committed during preparation, so "Lock Layer" counts as a prepared step and
         // the refusal itself has to add none.
         f.document->update(f.photo, false, [](LumatelLayer& l) { l.isLocked = true; });
         f.document->commit("Lock Layer");
       },
       [](TransformFixture& f) { f.model.beginTransform(TransformMode::free); },
       {},
       false,
       true,
       kLocked,
       nothing},
      {"nothing on the layer, a transform of another one running",
       [](TransformFixture& f) {
         f.document->addPixelLayer("Empty");
         f.document->commit("New Layer");
       },
       [](TransformFixture& f) {
         // The photo chosen, its transform started, then the empty layer chosen (no steps).
         const Uuid empty = *f.document->activeID();
         f.document->setActiveID(f.photo);
         f.startMovedTransform();
         f.document->setActiveID(empty);
         // Empties the canvas's record, so that the next take() holds only what the refused start
         // caused.
         f.canvas->take();
         f.model.beginTransform(TransformMode::free);
         // The start is refused, but the photo's transform is dropped all the same, and the canvas
         // must be told once to show the photo unmoved.
         EXPECT_EQ(f.canvas->take(), std::vector<std::string>{"refresh"});
       },
       {},
       false,
       true,
       "Nothing to transform on this layer.",
       nothing},
      {"applied without a picture: the transform goes on",
       nothing,
       [](TransformFixture& f) {
         f.startMovedTransform();
         // With no current picture there is nothing to apply to. The session must survive the
         // call, so the preview stays and no step appears.
         f.model.setCurrentID(std::nullopt);
         f.model.applyTransform();
         // The picture is made current again before the loop's checks, which then find the
         // transform still running.
         f.model.setCurrentID(f.session->id());
       },
       {},
       true,
       false,
       kFreeHint,
       nothing},
      {"the mask being edited",
       [](TransformFixture& f) {
         f.document->update(f.photo, false, [](LumatelLayer& l) {
           l.mask = TileSet(l.pixels->grid());
           // One opaque white pixel is all the mask holds, which makes its extent easy to tell
           // from the photo's.
           l.mask->setPixel(5, 5, {255, 255, 255, 255});
         });
         f.document->commit("Add Mask");
         f.model.setEditMask(true);
       },
       [](TransformFixture& f) { f.model.beginTransform(TransformMode::perspective); },
       {},
       true,
       true,
       kPerspectiveHint,
       [](TransformFixture& f) {
         EXPECT_TRUE(f.running().editingMask());
         // Without a selection, the source is the extent of what the mask holds: one pixel at (5,
         // 5).
         EXPECT_EQ(f.running().source(), (IRect{5, 5, 1, 1}));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TransformFixture f;
    row.prepare(f);
    // Read after prepare and before run, so the row's added steps can be appended to form the full
    // list expected.
    std::vector<std::string> steps = f.steps();
    const std::uint64_t committed = f.document->fingerprint();

    row.run(f);

    steps.insert(steps.end(), row.added.begin(), row.added.end());
    EXPECT_EQ(f.steps(), steps);
    // An assertion rather than an expectation, because the row's check may dereference the
    // session. A failure here ends the whole test, including the rows not yet run.
    ASSERT_EQ(f.model.transform() != nullptr, row.running);
    // Comparing two booleans also catches the reverse mistake, a picture that should have changed
    // but did not.
    EXPECT_EQ(f.document->fingerprint() == committed, row.committedPicture);
    EXPECT_EQ(f.model.status(), row.status);
    row.check(f);
  }
}

// The warp net spread over a perspective trapezoid. The projective map of the unit square onto
// (0, 0), (300, 0), (200, 100), (100, 100) is x = 300 (u + v) / (1 + 2v), y = 300 v / (1 + 2v),
// so row r of the net lies at y = 300 r / (2r + 3) and its point c at x = 300 (c + r) / (2r + 3):
// the rows crowd toward the short edge, as the perspective does.
TEST(TransformOperations, AWarpNetFollowsThePerspectiveItStartsFrom) {
  TransformFixture f;
  f.select({0, 0, 300, 100});
  f.model.beginTransform(TransformMode::perspective);
  ASSERT_TRUE(f.model.transform());
  // The bottom edge is a third as long as the top one, so the map is truly projective and an
  // affine one could not reproduce it.
  f.running().setCorners({PointF{0, 0}, PointF{300, 0}, PointF{200, 100}, PointF{100, 100}});
  f.redraw();
  f.model.setTransformMode(TransformMode::warp);

  // Listed row by row. In row 2 the divisor 2r + 3 is 7, so y is 600 / 7 and point 1 of that row
  // has x = 300 (1 + 2) / 7 = 900 / 7.
  const PointF expected[16] = {
      {0, 0},
      {100, 0},
      {200, 0},
      {300, 0},
      {60, 60},
      {120, 60},
      {180, 60},
      {240, 60},
      {600.0 / 7, 600.0 / 7},
      {900.0 / 7, 600.0 / 7},
      {1200.0 / 7, 600.0 / 7},
      {1500.0 / 7, 600.0 / 7},
      {100, 100},
      {400.0 / 3, 100},
      {500.0 / 3, 100},
      {200, 100},
  };
  // Point 5 has to land on (120, 60). That is about 28 from where a straight mix would put it, so
  // the bound of 20 further down separates the two clearly.
  for (int i = 0; i < 16; ++i) {
    expectNear(f.running().warp()[i], expected[i], "point " + std::to_string(i));
  }
  // The straight mix of the corners would put point 5 at (111.1, 33.3).
  EXPECT_GT(std::hypot(f.running().warp()[5].x - 1000.0 / 9, f.running().warp()[5].y - 100.0 / 3),
            20);
  EXPECT_EQ(f.model.transformMode(), TransformMode::warp);
}

}  // namespace
}  // namespace lumatel
