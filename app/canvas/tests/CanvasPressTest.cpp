// Presses on the canvas, one group of tools at a time: what drag state each leaves, the steps
// it commits, the status texts, and what it changes in the model (colours, clone source).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/canvas/PressRules.h"
#include "app/canvas/tests/CanvasTestSupport.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/document/VectorRender.h"
#include "engine/paint/Selection.h"
#include "engine/tools/RetouchStroke.h"
#include "engine/tools/TransformSession.h"

namespace lumatel {
namespace {

using Access = CanvasWidgetTestAccess;

// The half channels come back as 128 when the tests read pixels as bytes, so an untouched spot
// compares equal to {128, 128, 128, 255}.
constexpr OmbrelColor kPressGrey{0.5, 0.5, 0.5, 1};
constexpr OmbrelColor kRed{1, 0, 0, 1};
constexpr OmbrelColor kGreen{0, 1, 0, 1};

// EventModifiers is filled by position: Shift comes first and Option second. The test names and
// case labels call the Option key Alt.
EventModifiers withOption() { return EventModifiers{false, true, false, false}; }
EventModifiers withShift() { return EventModifiers{true, false, false, false}; }
EventModifiers withShiftOption() { return EventModifiers{true, true, false, false}; }

// A 400 x 300 canvas showing a 200 x 150 grey picture (or the session given) at the zoom.
struct PressFixture : CanvasFixture {
  DocSessionPtr session;
  // Seconds, as read by the canvas through the clock set in the constructor. A test changes it
  // before a press to choose the stroke's seed.
  double wallClock = 1000;

  // The default argument is evaluated at each call, so every fixture gets a picture of its own and
  // no edits carry over from one case to the next.
  explicit PressFixture(double zoom = 1, DocSessionPtr shown = pictureSession(200, 150, kPressGrey)) {
    canvas->resize(400, 300);
    // Cleared together with setting the zoom and before the session opens, so that the zoom asked
    // for is the one the case's distances are measured at.
    shown->needsFit = false;
    shown->zoom = zoom;
    session = open(shown);
    // The lambda keeps a pointer to this fixture, so a fixture has to stay where it was built:
    // don't copy or move one.
    canvas->setWallClock([this] { return wallClock; });
  }
  LumatelDocument& document() { return *session->doc(); }
  // The first layer in the list, whichever one is active. Once a test adds layers above it, this
  // still means the background.
  const LumatelLayer& layer() { return document().layers().front(); }
  // A reference into the canvas, so a test can assign drag::None to it and end a drag without
  // going through the release.
  Drag& drag() { return Access::drag(*canvas); }
  // A press at the document point.
  void press(PointF at, EventModifiers keys = {}, int clicks = 1) {
    PointerEvent event = pointerAt(canvas->viewPoint(at));
    event.modifiers = keys;
    event.clickCount = clicks;
    canvas->mouseDown(event);
  }
  // The names of the steps after the opening one.
  std::vector<std::string> steps() {
    std::vector<std::string> names;
    // Index 0 is the opening step, so an untouched document gives an empty list.
    for (std::size_t i = 1; i < document().history().size(); ++i) {
      names.push_back(document().history()[i].name);
    }
    return names;
  }
  // The drag ends without a commit: the document goes back to its last step.
  void dropDrag() {
    drag() = drag::None{};
    document().revertToLastCommit();
    canvas->flush();
  }
  RGBA8 shown(int x, int y) { return LumatelRenderer::pixel(document(), x, y); }
  // Lifts the source rectangle out of the first layer's pixels. The session has no effect on
  // presses until the test hands it to the model with setTransform.
  std::shared_ptr<TransformSession> transformOf(IRect source, TransformMode mode) {
    auto transform = TransformSession::lift(layer().id, false, *layer().pixels, source, nullptr);
    transform->setMode(mode);
    return transform;
  }
};

// Any other drag gives -1000, a value outside the codes expected here (-1 to 299), so a wrong kind
// of drag shows up as a plain mismatch instead of a bad variant access.
std::int64_t handleCode(const Drag& drag) {
  const auto* handle = std::get_if<drag::Handle>(&drag);
  return handle ? handle->code : -1000;
}

// ---- The preamble and panning ----

TEST(CanvasPressTest, APressRecordsItsPointsAndSpaceOrTheHandPansEvenOverATransform) {
  PressFixture f(2);
  f.session->pan = {12, -7};
  f.model.setTransform(f.transformOf({40, 40, 100, 50}, TransformMode::free));
  f.model.setTool(Tool::brush);
  Access::spaceDown(*f.canvas) = true;
  // At zoom 2 this is less than 3 view points from the transform's corner at (40, 40), and the
  // brush is the chosen tool. Without the space key the press would take the corner's handle, so a
  // Pan here shows that panning is decided first.
  f.press({41, 41});
  EXPECT_TRUE(std::holds_alternative<drag::Pan>(f.drag()));
  // The pan is kept as it stood at the press, while the drag's points below are in document
  // coordinates.
  EXPECT_EQ(Access::panStart(*f.canvas), (PointF{12, -7}));
  EXPECT_NEAR(Access::dragStart(*f.canvas).x, 41, 1e-9);
  EXPECT_NEAR(Access::dragNow(*f.canvas).y, 41, 1e-9);

  Access::spaceDown(*f.canvas) = false;
  // The first press left a Pan behind. Unless it is cleared, the check after the second press
  // would pass on the old state.
  f.drag() = drag::None{};
  f.model.setTool(Tool::hand);
  f.press({41, 41});
  EXPECT_TRUE(std::holds_alternative<drag::Pan>(f.drag()));
}

TEST(CanvasPressTest, WithoutASessionOrAModelAPressDoesNothing) {
  PressFixture f;
  f.model.setTool(Tool::marquee);
  // Two halves: first the session stays and the model is gone, then the model is back and the
  // session is closed.
  f.canvas->setModel(nullptr);
  f.press({10, 10});
  EXPECT_TRUE(std::holds_alternative<drag::None>(f.drag()));
  f.canvas->setModel(&f.model);
  f.canvas->clear();
  // The event is built directly in view coordinates, as there is no longer a session to convert a
  // document point through.
  f.canvas->mouseDown(pointerAt({10, 10}));
  EXPECT_TRUE(std::holds_alternative<drag::None>(f.drag()));
}

TEST(CanvasPressTest, ToolsThatWaitForTheDragOnlyStartIt) {
  struct Case {
    Tool tool;
    std::size_t drag;  // the variant's index
  };
  // The expected index is taken from a default-made drag of the right type, so the comparison
  // looks at the kind of drag and not at its contents. Marquee and ellipse share one kind.
  for (const Case c : {Case{Tool::marquee, Drag(drag::Marquee{}).index()},
                       Case{Tool::ellipse, Drag(drag::Marquee{}).index()},
                       Case{Tool::gradient, Drag(drag::Gradient{}).index()},
                       Case{Tool::shape, Drag(drag::Shape{}).index()},
                       Case{Tool::lasso, Drag(drag::Lasso{}).index()},
                       Case{Tool::quickSelect, Drag(drag::Quick{}).index()}}) {
    PressFixture f;
    f.model.setTool(c.tool);
    f.press({30, 40});
    EXPECT_EQ(f.drag().index(), c.drag) << rawValue(c.tool);
    EXPECT_TRUE(f.steps().empty());
    // The lasso and quick selection gather points as they go, and the press itself has to supply
    // the first. Otherwise the path would begin at the first movement.
    if (c.tool == Tool::lasso) {
      EXPECT_EQ(Access::lassoPoints(*f.canvas).size(), 1u);
    }
    if (c.tool == Tool::quickSelect) {
      EXPECT_EQ(Access::quickPoints(*f.canvas).size(), 1u);
      EXPECT_FALSE(Access::preview(*f.canvas).path.isEmpty());  // the first dab shows
    }
  }
}

// ---- A running transform takes the press ----

TEST(CanvasPressTest, ARunningTransformTakesThePressWhateverTheTool) {
  struct Case {
    std::string name;
    TransformMode mode;
    IRect source;
    // Reach is measured in view points, so the zoom scales it. At zoom 1, (146, 95) is 7.8 from
    // the corner (140, 90) and is taken, while (49, 40) is 9 from (40, 40) and is not. At zoom 4,
    // (43, 40) is 3 document points away but 12 view points, a miss.
    double zoom;
    PointF at;
    // Handle index from 0, -1 to move, 100 to rotate. A perspective transform numbers just its
    // corners, so (140, 90) is 2 there but 4 in a free one. The warp's mesh is 4 by 4, counted row
    // by row: (40, 40, 90, 60) gives steps of 30 and 20, so the point at (70, 60) is row 1, column
    // 1, or 5. In the two-handle case the top middle at (42, 40) is nearer to the press than the
    // corner at (40, 40), yet index 0 wins.
    std::int64_t code;
  };
  // A free transform of (40, 40, 100, 50): corners 0, 2, 4, 6, edge middles 1, 3, 5, 7.
  const std::vector<Case> cases = {
      {"the first corner", TransformMode::free, {40, 40, 100, 50}, 1, {42, 43}, 0},
      {"the top edge's middle", TransformMode::free, {40, 40, 100, 50}, 1, {90, 47}, 1},
      {"the third corner", TransformMode::free, {40, 40, 100, 50}, 1, {146, 95}, 4},
      {"the left edge's middle", TransformMode::free, {40, 40, 100, 50}, 1, {38, 66}, 7},
      {"nine points off is a miss, inside",
       TransformMode::free,
       {40, 40, 100, 50},
       1,
       {49, 40},
       -1},
      {"the radius is in view points", TransformMode::free, {40, 40, 100, 50}, 4, {43, 40}, -1},
      {"inside the quad", TransformMode::free, {40, 40, 100, 50}, 1, {70, 60}, -1},
      {"outside a free transform rotates",
       TransformMode::free,
       {40, 40, 100, 50},
       1,
       {10, 10},
       100},
      {"two handles in reach: the lower index",
       TransformMode::free,
       {40, 40, 4, 4},
       0.5,
       {41.5, 40},
       0},
      {"outside a perspective transform moves it",
       TransformMode::perspective,
       {40, 40, 100, 50},
       1,
       {10, 10},
       -1},
      {"a perspective corner", TransformMode::perspective, {40, 40, 100, 50}, 1, {139, 89}, 2},
      {"outside a warp moves it", TransformMode::warp, {40, 40, 90, 60}, 1, {180, 140}, -1},
      {"a point inside the warp's mesh", TransformMode::warp, {40, 40, 90, 60}, 1, {71, 61}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressFixture f(c.zoom);
    // A painting tool is chosen on purpose: if the transform did not take the press first, the
    // pixel check at the end would find paint.
    f.model.setTool(Tool::brush);
    const auto transform = f.transformOf(c.source, c.mode);
    f.model.setTransform(transform);
    f.press(c.at);
    EXPECT_EQ(handleCode(f.drag()), c.code);
    // The press keeps a copy of the transform's starting geometry. It has to exist before the
    // lines below read through it, hence ASSERT. The 16 warp points are expected in every mode,
    // not just for a warp.
    ASSERT_TRUE(Access::transformStart(*f.canvas));
    EXPECT_EQ(Access::transformStart(*f.canvas)->affine, transform->affine());
    EXPECT_EQ(Access::transformStart(*f.canvas)->corners,
              std::vector<PointF>(transform->corners().begin(), transform->corners().end()));
    EXPECT_EQ(Access::transformStart(*f.canvas)->warp.size(), 16u);
    // The brush painted nothing.
    EXPECT_EQ(f.shown(static_cast<int>(c.at.x), static_cast<int>(c.at.y)),
              (RGBA8{128, 128, 128, 255}));
  }
}

TEST(CanvasPressTest, PointsInAQuadByTheWindingRule) {
  const std::vector<PointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A bow tie: its crossing's two triangles are inside.
  const std::vector<PointF> bowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  EXPECT_TRUE(PressRules::pointInQuad({5, 5}, square));
  // A point on the minimum corner counts as inside, which matters for presses exactly on an edge
  // of the shape.
  EXPECT_TRUE(PressRules::pointInQuad({0, 0}, square));
  EXPECT_FALSE(PressRules::pointInQuad({10.5, 5}, square));
  // The bow tie's right triangle runs (5, 5), (10, 10), (10, 0), the opposite way round from the
  // square above. A test for a positive winding alone would reject (9, 5); either sign has to
  // count.
  EXPECT_TRUE(PressRules::pointInQuad({9, 5}, bowTie));
  EXPECT_FALSE(PressRules::pointInQuad({5, 9}, std::vector<PointF>{{0, 0}, {10, 0}, {5, 5}}));
  // Coordinates that are not finite give false, whether in the point or in a corner, so a broken
  // shape is simply not hit.
  EXPECT_FALSE(PressRules::pointInQuad({NAN, 5}, square));
  EXPECT_FALSE(
      PressRules::pointInQuad({5, 5}, std::vector<PointF>{{0, 0}, {INFINITY, 0}, {10, 10}}));
}

// ---- Crop ----

TEST(CanvasPressTest, CropPressesGrabACornerTheBodyOrStartAnew) {
  struct Case {
    std::string name;
    std::optional<RectF> rect;
    double zoom;
    PointF at;
    int clicks;
    // 200 to 203 are the corners, clockwise from the top left, and 299 is the body. The values -2
    // and -3 are this test's own marks and do not come from the canvas.
    std::int64_t code;  // -2: a new rectangle, -3: no drag
    bool applies;
  };
  // Covers x from 20 to 120 and y from 20 to 80. A corner's reach is in view points here too: (25,
  // 24) is 6.4 from the corner and takes it, although it also lies in the body, while (22.5, 20)
  // at zoom 4 is 10 away and falls to the body.
  const RectF r(20, 20, 100, 60);
  const std::vector<Case> cases = {
      {"no rectangle", std::nullopt, 1, {50, 50}, 1, -2, false},
      {"the top-left corner before the body", r, 1, {25, 24}, 1, 200, false},
      {"the top-right corner", r, 1, {118, 22}, 1, 201, false},
      {"the bottom-right corner", r, 1, {119, 79}, 1, 202, false},
      {"the bottom-left corner", r, 1, {21, 86}, 1, 203, false},
      {"the body", r, 1, {70, 50}, 1, 299, false},
      {"the radius is in view points", r, 4, {22.5, 20}, 1, 299, false},
      {"outside", r, 1, {180, 120}, 1, -2, false},
      {"a standardised rectangle", RectF(120, 80, -100, -60), 1, {21, 21}, 1, 200, false},
      {"a double click inside applies", r, 1, {70, 50}, 2, -3, true},
      {"on the minimum edge counts as inside", r, 4, {20, 50}, 2, -3, true},
      {"not on the maximum edge", r, 4, {120, 50}, 2, 201 + 1000, false},
      {"a double click outside starts anew", r, 1, {180, 120}, 2, -2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressFixture f(c.zoom);
    int applied = 0;
    CanvasModelCalls calls = CanvasModelCalls::standard();
    // Counting replaces the real crop, so the rectangle and picture stay as they were and the drag
    // can be judged by itself. The other model calls keep their standard behaviour.
    calls.applyCrop = [&](LumatelModel&) { ++applied; };
    f.canvas->setModelCalls(calls);
    f.model.setTool(Tool::crop);
    f.model.setCropRect(c.rect);
    f.press(c.at, {}, c.clicks);
    EXPECT_EQ(applied, c.applies ? 1 : 0);
    if (c.code == -2) {
      EXPECT_TRUE(std::holds_alternative<drag::Crop>(f.drag()));
    } else if (c.code == -3) {
      EXPECT_TRUE(std::holds_alternative<drag::None>(f.drag()));
    } else if (c.code > 1000) {
      // On the maximum edge, away from the corners at this zoom: a new rectangle.
      EXPECT_TRUE(std::holds_alternative<drag::Crop>(f.drag()));
    } else {
      EXPECT_EQ(handleCode(f.drag()), c.code);
      // The stored start has a positive width and height even when the model's does not: (120, 80,
      // -100, -60) becomes (20, 20, 100, 60). That is why a press at (21, 21) finds the top-left
      // corner.
      EXPECT_EQ(Access::cropStart(*f.canvas), c.rect->standardized());
    }
  }
}

TEST(CanvasPressTest, ADoubleClickInsideTheCropRectangleCropsThePicture) {
  PressFixture f;
  f.model.setTool(Tool::crop);
  f.model.setCropRect(RectF(20, 20, 100, 60));
  // One event with a click count of 2 is enough; the first click of the pair is not sent. The
  // standard model calls are in place, so this runs the real crop and its commit.
  f.press({70, 50}, {}, 2);
  EXPECT_EQ(f.document().width(), 100);
  EXPECT_EQ(f.document().height(), 60);
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Crop"});
}

// ---- Polygon lasso ----

TEST(CanvasPressTest, PolygonClicksAddCornersAndCloseNearTheFirstOrOnADoubleClick) {
  // A click near the first corner closes the polygon once three corners exist: (13, 12) is 3.6
  // from (10, 10), but with two corners placed it becomes the third. A real double click arrives
  // as two presses, so its first click, with count 1, adds the last corner, and the second, with
  // count 2, closes.
  struct Case {
    std::string name;
    std::vector<std::pair<PointF, int>> clicks;  // point, click count
    std::size_t corners;                         // left after the clicks
    bool selects;
  };
  const std::vector<Case> cases = {
      {"two corners: a click by the first adds a third",
       {{{10, 10}, 1}, {{100, 10}, 1}, {{13, 12}, 1}},
       3,
       false},
      {"three corners: a click by the first closes",
       {{{10, 10}, 1}, {{100, 10}, 1}, {{100, 80}, 1}, {{13, 12}, 1}},
       0,
       true},
      {"a double click adds its first click and closes on its second",
       {{{10, 10}, 1}, {{100, 10}, 1}, {{100, 80}, 1}, {{100, 80}, 2}},
       0,
       true},
      {"fewer than three corners are dropped",
       {{{10, 10}, 1}, {{100, 10}, 1}, {{100, 10}, 2}},
       0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressFixture f;
    f.model.setTool(Tool::polygonLasso);
    for (const auto& [at, count] : c.clicks) f.press(at, {}, count);
    EXPECT_EQ(Access::polyPoints(*f.canvas).size(), c.corners);
    // The polygon is built from separate clicks, so its state lives in the list of corners and no
    // drag is left between them.
    EXPECT_TRUE(std::holds_alternative<drag::None>(f.drag()));
    if (c.selects) {
      EXPECT_EQ(f.steps(), std::vector<std::string>{"Polygon Lasso"});
      ASSERT_TRUE(f.document().selection());
      // The triangle's long side runs from (10, 10) to (100, 80) and reaches y = 64 at x = 80, so
      // (80, 20) lies inside it and (20, 70) is beyond.
      EXPECT_EQ(f.document().selection()->value(80, 20), 255);
      EXPECT_EQ(f.document().selection()->value(20, 70), 0);
    } else {
      EXPECT_TRUE(f.steps().empty());
      EXPECT_FALSE(f.document().selection());
    }
    // The corners placed show while the polygon is open.
    EXPECT_EQ(Access::preview(*f.canvas).path.isEmpty(), c.corners == 0);
  }
}

TEST(CanvasPressTest, TheClosingClicksKeysCombineThePolygonWithTheSelection) {
  PressFixture f;
  f.document().setSelection(Selection::make(Path::rect(RectF(0, 0, 50, 50)), SelectionOp::replace,
                                            nullptr, 200, 150, false));
  f.model.setTool(Tool::polygonLasso);
  // These three presses carry no keys. Just the press that closes, 1.4 from the first corner,
  // holds Shift and Alt, so the combination has to be read from that last event.
  for (const PointF at : {PointF{10, 10}, PointF{100, 10}, PointF{100, 80}}) f.press(at);
  f.press({11, 11}, withShiftOption());
  ASSERT_TRUE(f.document().selection());
  // Inside both shapes: the old square reaches 50, and the triangle's long side is at y = 37 for x
  // = 45. The two checks after it each take a spot that belongs to one shape alone, which an
  // intersection has to drop.
  EXPECT_EQ(f.document().selection()->value(45, 20), 255);
  EXPECT_EQ(f.document().selection()->value(80, 20), 0);  // the polygon alone
  EXPECT_EQ(f.document().selection()->value(5, 40), 0);   // the old selection alone
}

TEST(CanvasPressTest, KeysChooseTheSelectionOperationElseTheOptionsBar) {
  struct Case {
    EventModifiers keys;
    SelectionOp op;
  };
  const EventModifiers commandControl{false, false, true, true};
  for (const Case c :
       {Case{withShiftOption(), SelectionOp::intersect}, Case{withShift(), SelectionOp::add},
        Case{withOption(), SelectionOp::subtract}, Case{{}, SelectionOp::intersect},
        Case{commandControl, SelectionOp::intersect}}) {
    PressFixture f;
    // The bar is set to something other than replace, so the cases without a selection key,
    // including command and control held together, show that the bar's choice is used and not a
    // fixed default.
    f.model.setSelectionMode(SelectionOp::intersect);
    PointerEvent event;
    event.modifiers = c.keys;
    EXPECT_EQ(f.canvas->selectionOp(event), c.op);
  }
  // A canvas without a model has no options bar to ask, and falls back to replace.
  CanvasWidget alone;
  EXPECT_EQ(alone.selectionOp(PointerEvent{}), SelectionOp::replace);
}

// ---- Magic wand ----

struct WandCall {
  std::string name;
  SelectionOp op;
  std::size_t selected;  // bytes of 255 in the mask
};

TEST(CanvasPressTest, TheWandSamplesThePictureAndHandsItsMaskToTheModel) {
  struct Case {
    std::string name;
    PointF at;
    EventModifiers keys;
    // Empty means that setSelection must not be called at all. A call with an empty mask would not
    // do, as it could still change the selection.
    std::optional<WandCall> call;
  };
  // A red square (20, 20, 40, 40) on grey.
  const std::vector<Case> cases = {
      {"the options bar's mode", {30, 30}, {}, WandCall{"Magic Wand", SelectionOp::add, 1600}},
      {"Shift adds", {30, 30}, withShift(), WandCall{"Magic Wand", SelectionOp::add, 1600}},
      {"Alt subtracts",
       {30, 30},
       withOption(),
       WandCall{"Magic Wand", SelectionOp::subtract, 1600}},
      {"both intersect",
       {100, 100},
       withShiftOption(),
       WandCall{"Magic Wand", SelectionOp::intersect, 200 * 150 - 1600}},
      {"outside the picture", {-5, 30}, {}, std::nullopt},
      {"far beyond it, saturating", {1e300, -1e300}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGBABuffer pixels = solidBuffer(200, 150, kPressGrey);
    for (int y = 20; y < 60; ++y) {
      for (int x = 20; x < 60; ++x) setPixel(pixels, x, y, {255, 0, 0, 255});
    }
    PressFixture f(1, pictureSession(pixels));
    std::optional<WandCall> made;
    CanvasModelCalls calls = CanvasModelCalls::standard();
    // Samples the flattened picture of this fixture's document. The lambda refers to f, so it can
    // be made only once f exists.
    calls.selectionSource = [&](LumatelModel&) {
      return std::optional<RGBABuffer>(LumatelRenderer::flatten(f.document()));
    };
    calls.setSelection = [&](LumatelModel&, const SelectionMask& mask, const std::string& name,
                             SelectionOp op) {
      // Counts bytes of exactly 255, so a partly selected pixel would lower the number and fail
      // the case.
      const std::size_t selected =
          static_cast<std::size_t>(std::count(mask.begin(), mask.end(), std::uint8_t{255}));
      made = WandCall{name, op, selected};
    };
    f.canvas->setModelCalls(calls);
    f.model.setTool(Tool::magicWand);
    f.model.setSelectionMode(SelectionOp::add);
    f.model.setWandTolerance(32.9);
    f.model.setWandContiguous(true);
    f.press(c.at, c.keys);
    // Both sides have to agree on whether there was a call before c.call is read below.
    ASSERT_EQ(made.has_value(), c.call.has_value());
    if (made) {
      EXPECT_EQ(made->name, c.call->name);
      EXPECT_EQ(made->op, c.call->op);
      EXPECT_EQ(made->selected, c.call->selected);
    }
    EXPECT_TRUE(std::holds_alternative<drag::None>(f.drag()));
  }
}

// With the model's own calls the wand's mask becomes the picture's selection as one step.
TEST(CanvasPressTest, TheWandCommitsThroughTheModel) {
  RGBABuffer pixels = solidBuffer(200, 150, kPressGrey);
  for (int y = 20; y < 60; ++y) {
    for (int x = 20; x < 60; ++x) setPixel(pixels, x, y, {255, 0, 0, 255});
  }
  PressFixture f(1, pictureSession(pixels));
  f.model.setTool(Tool::magicWand);
  f.model.setWandTolerance(10);
  f.press({30, 30}, {});
  ASSERT_TRUE(f.document().selection());
  EXPECT_EQ(f.document().history().back().name, "Magic Wand");
  EXPECT_EQ(f.document().selection()->bounds(), (IRect{20, 20, 40, 40}));
}

// Converting a double that does not fit an integer type is undefined in C++, and presses may lie
// far outside the picture, so the conversion clamps to the type's limits. Fractions are cut
// towards zero, making -12.9 into -12 and not -13, and NaN gives the minimum.
TEST(CanvasPressTest, WholeNumbersOfAPressSaturate) {
  EXPECT_EQ(PressRules::truncated<int>(12.9), 12);
  EXPECT_EQ(PressRules::truncated<int>(-12.9), -12);
  EXPECT_EQ(PressRules::truncated<int>(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(PressRules::truncated<int>(-1e300), std::numeric_limits<int>::min());
  EXPECT_EQ(PressRules::truncated<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(PressRules::truncated<std::int64_t>(NAN), std::numeric_limits<std::int64_t>::min());
  // The seed is the clock in whole milliseconds: 1700000000.1234 seconds gives 1700000000123. A
  // negative clock gives 0 and does not wrap round to a huge unsigned number.
  EXPECT_EQ(PressRules::strokeSeed(1700000000.1234), 1700000000123u);
  EXPECT_EQ(PressRules::strokeSeed(-3), 0u);
}

// ---- Brushes ----

// A hard brush of 20 at the middle of the picture.
struct BrushFixture : PressFixture {
  BrushFixture() {
    // All three tools are stored as kind paint, so the eraser and smudge cases show that the tool
    // decides the kind. Full hardness, opacity and flow with no jitter or scatter make the pixel
    // under the press exact.
    for (const char* tool : {"brush", "eraser", "smudge"}) {
      model.updateBrushes([&](LumatelModel::Brushes& brushes) {
        BrushSettings& b = brushes.at(tool);
        b.kind = BrushKind::paint;
        b.size = 20;
        b.hardness = 1;
        b.opacity = 1;
        b.flow = 1;
        b.sizeJitter = b.opacityJitter = b.scatter = b.angleJitter = b.texture = 0;
      });
    }
    model.setPrimary(kRed);
    model.setSecondary(kGreen);
  }
};

TEST(CanvasPressTest, BrushPressesLayTheirFirstDabAtOnce) {
  struct Case {
    std::string name;
    Tool tool;
    EventModifiers keys;
    RGBA8 middle;  // the pixel under the press afterwards
  };
  const std::vector<Case> cases = {
      {"the brush paints the first colour", Tool::brush, {}, {255, 0, 0, 255}},
      {"with Alt the second", Tool::brush, withOption(), {0, 255, 0, 255}},
      {"the eraser erases although its settings say paint", Tool::eraser, {}, {0, 0, 0, 0}},
      {"smudge smudges whatever is stored", Tool::smudge, {}, {128, 128, 128, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrushFixture f;
    f.model.setTool(c.tool);
    f.press({100, 75}, c.keys);
    ASSERT_TRUE(std::holds_alternative<drag::Paint>(f.drag()));
    EXPECT_EQ(f.shown(100, 75), c.middle);
    EXPECT_TRUE(f.steps().empty());  // the release commits
    // Flushed: nothing is left for the next flush.
    EXPECT_TRUE(f.document().takeDirtyTiles().empty());
  }
}

TEST(CanvasPressTest, ABrushPressWithoutATargetOrSettingsPaintsNothing) {
  struct Case {
    std::string name;
    std::function<void(BrushFixture&)> set;
    std::string status;  // empty: left as it was
  };
  const std::vector<Case> cases = {
      {"a locked layer",
       [](BrushFixture& f) {
         f.document().update(f.layer().id, false, [](LumatelLayer& l) { l.isLocked = true; });
       },
       "\u201CBackground\u201D is locked. Unlock it in the Layers panel to change it."},
      {"no settings for the tool",
       [](BrushFixture& f) { f.model.updateBrushes([](auto& b) { b.erase("brush"); }); }, ""},
      {"no active layer", [](BrushFixture& f) { f.document().setActiveID(std::nullopt); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrushFixture f;
    f.model.setTool(Tool::brush);
    c.set(f);
    // Cleared after the case's setup, which may itself have left a status, so that what is read at
    // the end comes from the press.
    f.model.setStatus("");
    f.press({100, 75});
    EXPECT_TRUE(std::holds_alternative<drag::None>(f.drag()));
    EXPECT_EQ(f.shown(100, 75), (RGBA8{128, 128, 128, 255}));
    EXPECT_EQ(f.model.status(), c.status);
  }
}

TEST(CanvasPressTest, StrokesStartedInOneMillisecondShareTheirSeed) {
  BrushFixture f;
  f.model.updateBrushes([](auto& brushes) {
    BrushSettings& b = brushes.at("brush");
    // With scatter the dab lands off the press by an amount that depends on the seed, so two seeds
    // become visible as two different pictures.
    b.scatter = 2;
    b.size = 6;
  });
  f.model.setTool(Tool::brush);
  const auto stroke = [&](double clock) {
    // The clock has to be set before the press, as the seed is taken from it when the stroke
    // starts.
    f.wallClock = clock;
    f.press({100, 75});
    std::vector<RGBA8> around;
    for (int y = 55; y < 95; ++y) {
      for (int x = 80; x < 120; ++x) around.push_back(f.shown(x, y));
    }
    // Puts the grey picture back, so each stroke starts from the same pixels and a difference can
    // come from the seed alone.
    f.dropDrag();
    return around;
  };
  // In whole milliseconds, .0001 and .0009 both end in 000, so their strokes match. The third,
  // .0021, ends in 002 and gets a seed of its own.
  const std::vector<RGBA8> first = stroke(1700000000.0001);
  EXPECT_EQ(stroke(1700000000.0009), first);
  EXPECT_NE(stroke(1700000000.0021), first);
}

// ---- Retouch ----

struct RetouchFixture : PressFixture {
  RetouchFixture() {
    model.updateRetouch([](LumatelModel::RetouchTable& table) {
      // Size 10 means a radius of 5, the value the spot healing test passes to autoSource.
      for (auto& [kind, settings] : table) settings.size = 10;
    });
  }
  // Null unless a retouch stroke is running. It points into the canvas's drag, so fetch it again
  // after each press or dropDrag.
  const drag::Retouch* retouch() { return std::get_if<drag::Retouch>(&drag()); }
};

TEST(CanvasPressTest, AltClickSetsTheCloneSourceAndTheFirstStrokeFixesTheOffset) {
  RetouchFixture f;
  f.model.setTool(Tool::clone);
  // Before any source: a message, nothing painted.
  f.press({160, 130});
  EXPECT_EQ(f.model.status(), "Alt-click a source spot first, then paint.");
  EXPECT_FALSE(f.retouch());

  // The source is set whatever layer is active, and shows.
  f.document().update(f.layer().id, false, [](LumatelLayer& l) { l.isLocked = true; });
  // An offset left over from an earlier source. Choosing a new source has to clear it, or the next
  // stroke would copy from the wrong distance.
  f.model.setCloneOffset(CloneOffset{5, 5});
  f.press({100, 100}, withOption());
  EXPECT_EQ(f.model.cloneSource(), (PointF{100, 100}));
  EXPECT_FALSE(f.model.cloneOffset());
  EXPECT_EQ(f.model.status(), "Source set. Now paint where you want the copy.");
  EXPECT_TRUE(std::holds_alternative<drag::None>(f.drag()));
  EXPECT_FALSE(Access::preview(*f.canvas).path.isEmpty());
  f.document().update(f.layer().id, false, [](LumatelLayer& l) { l.isLocked = false; });

  f.press({160, 130});
  ASSERT_TRUE(f.retouch());
  // The offset is the source minus the press: 100 - 160 = -60 and 100 - 130 = -30. The model keeps
  // it as well, which is how later strokes find it.
  EXPECT_EQ(f.retouch()->stroke->offset(), (RetouchOffset{-60, -30}));
  EXPECT_EQ(f.retouch()->layer, f.layer().id);
  EXPECT_FALSE(f.retouch()->mask);
  EXPECT_EQ(f.model.cloneOffset(), (CloneOffset{-60, -30}));
  f.dropDrag();
  // A later stroke keeps the offset: it copies from (-50, -20).
  f.press({10, 10});
  ASSERT_TRUE(f.retouch());
  // Working the offset out again from the source at (100, 100) would give (90, 90) here, so this
  // tells a kept offset from a new one.
  EXPECT_EQ(f.retouch()->stroke->offset(), (RetouchOffset{-60, -30}));
}

TEST(CanvasPressTest, TheCloneOffsetIsRoundedHalvesAwayFromZero) {
  struct Case {
    PointF source, pressed;
    CloneOffset offset;
  };
  // Source minus press, each axis rounded on its own: 100.5 becomes 101, -0.5 becomes -1 and -2.5
  // becomes -3. Rounding halves to even would give 100, 0 and -2 instead.
  for (const Case& c : {Case{{100.5, 0}, {0, 0.5}, {101, -1}}, Case{{0, 0}, {2.5, -2.5}, {-3, 3}},
                        Case{{10.4, 10.6}, {0, 0}, {10, 11}}}) {
    EXPECT_EQ(PressRules::cloneOffset(c.source, c.pressed), c.offset);
  }
}

TEST(CanvasPressTest, RetouchKindsTakeTheirOffsetsAndOnlyCloneAndHealTakeAltAsASource) {
  struct Case {
    Tool tool;
    bool option;
    bool strokes;
  };
  for (const Case c : {Case{Tool::heal, true, false}, Case{Tool::spotHeal, true, true},
                       Case{Tool::dodge, true, true}, Case{Tool::blur, false, true},
                       Case{Tool::sharpen, false, true}}) {
    SCOPED_TRACE(rawValue(c.tool));
    RetouchFixture f;
    f.model.setTool(c.tool);
    f.press({100, 75}, c.option ? withOption() : EventModifiers{});
    EXPECT_EQ(f.retouch() != nullptr, c.strokes);
    // In these cases a press does one of two things: Alt with the healing tool sets a source and
    // starts no stroke, and the others start a stroke and leave the source empty.
    EXPECT_EQ(f.model.cloneSource().has_value(), !c.strokes);
    // Spot healing picks its own offset, checked in the next test. The other kinds here work on
    // the pixels in place, so theirs is zero.
    if (f.retouch() && c.tool != Tool::spotHeal) {
      EXPECT_EQ(f.retouch()->stroke->offset(), (RetouchOffset{0, 0}));
    }
    if (f.retouch()) {
      EXPECT_EQ(f.retouch()->stroke->points().size(), 1u);
    }
  }
}

TEST(CanvasPressTest, SpotHealingChoosesItsSourceForEveryStroke) {
  RetouchFixture f;
  f.model.setTool(Tool::spotHeal);
  // A copy taken before the press, since the stroke may change the layer at once. It is still
  // right for the second stroke because dropDrag restores the picture in between.
  const TileSet raster = *f.layer().pixels;
  f.press({100, 75});
  ASSERT_TRUE(f.retouch());
  EXPECT_EQ(f.retouch()->stroke->offset(), RetouchStroke::autoSource(raster, {100, 75}, 5));
  f.dropDrag();
  f.press({30, 30});
  ASSERT_TRUE(f.retouch());
  EXPECT_EQ(f.retouch()->stroke->offset(), RetouchStroke::autoSource(raster, {30, 30}, 5));
  // The chosen offset stays with its stroke and must not reach the model, where the clone tool
  // would pick it up.
  EXPECT_FALSE(f.model.cloneOffset());
}

TEST(CanvasPressTest, ARetouchPressWithoutTargetOrSettingsDoesNothing) {
  RetouchFixture f;
  f.model.setTool(Tool::dodge);
  // The dodge case removes the tool's settings. The burn case below has its settings but a locked
  // layer.
  f.model.updateRetouch([](auto& table) { table.erase("dodge"); });
  f.press({100, 75});
  EXPECT_FALSE(f.retouch());
  f.model.setTool(Tool::burn);
  f.document().update(f.layer().id, false, [](LumatelLayer& l) { l.isLocked = true; });
  f.press({100, 75});
  EXPECT_FALSE(f.retouch());
}

// ---- Immediate tools ----

TEST(CanvasPressTest, RedEyeCommitsOnlyWhenItFixedPixels) {
  RGBABuffer pixels = solidBuffer(200, 150, OmbrelColor{0.5, 0.5, 0.5, 1});
  for (int y = 40; y < 60; ++y) {
    for (int x = 40; x < 60; ++x) {
      // Draws a disc of radius 8 about (50, 50), measured from pixel centres, which is why 0.5 is
      // added.
      const double dx = x + 0.5 - 50, dy = y + 0.5 - 50;
      if (dx * dx + dy * dy <= 64) setPixel(pixels, x, y, {204, 26, 26, 255});
    }
  }
  PressFixture f(1, pictureSession(pixels));
  f.model.setTool(Tool::redEye);
  f.model.setRedEyeSize(20);
  // Far from the disc, so no red lies within the circle. The press explains itself in the status
  // and leaves the history alone.
  f.press({150, 100});
  EXPECT_TRUE(f.steps().empty());
  EXPECT_EQ(f.model.status(),
            "No red found there \u2014 click right on the red pupil, or make the circle bigger.");
  f.press({50, 50});
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Red Eye"});
  // The number of pixels is left open: the test fixes the wording around it and, below, that the
  // red channel has dropped well under its original 204.
  EXPECT_TRUE(f.model.status().starts_with("Red eye fixed (")) << f.model.status();
  EXPECT_TRUE(f.model.status().ends_with(" pixels).")) << f.model.status();
  EXPECT_LT(f.shown(50, 50)[0], 100);
  EXPECT_TRUE(std::holds_alternative<drag::None>(f.drag()));
}

TEST(CanvasPressTest, TheBucketAlwaysCommitsOnPixelsAndNeverOnAMask) {
  PressFixture f;
  f.model.setTool(Tool::bucket);
  f.model.setPrimary(kPressGrey);  // no pixel changes
  f.press({10, 10});
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Paint Bucket"});
  f.model.setPrimary(kRed);
  f.press({1e300, -1e300});  // far off: saturated, nothing filled, a step all the same
  EXPECT_EQ(f.steps().size(), 2u);
  f.press({10, 10});
  // Far from the press at (10, 10): the picture is one even grey, so the fill spreads over all of
  // it.
  EXPECT_EQ(f.shown(100, 100), (RGBA8{255, 0, 0, 255}));

  // The mask is put on the layer directly, without a step, so that the count below is affected by
  // presses alone.
  f.document().update(f.layer().id, false,
                      [](LumatelLayer& l) { l.mask = TileSet(l.pixels->grid()); });
  f.model.setEditMask(true);
  f.press({10, 10});
  // Still the three from before: the fill that changed nothing, the one far off and the red one.
  // The press on the mask adds none.
  EXPECT_EQ(f.steps().size(), 3u);
}

TEST(CanvasPressTest, ATextPressSelectsAVisibleTextLayerUnderItOrAddsOne) {
  PressFixture f;
  TextSpec spec;
  spec.text = "Hi";
  spec.size = 20;
  spec.x = 20;
  spec.y = 30;
  f.model.setTextSpec(spec);
  const Uuid text = f.document().addText(spec);
  const Uuid background = f.document().layers().front().id;
  // Makes the background active first, so that the check after the press can tell whether the
  // press selected the text.
  f.document().setActiveID(background);
  const SizeF box = VectorRender::textSize(spec);
  // The presses below are placed by this measured box, so an empty one would make them
  // meaningless.
  ASSERT_GT(box.width, 4);
  f.model.setTool(Tool::text);

  f.press({20, 30});  // its box's minimum corner
  EXPECT_EQ(f.document().activeID(), text);
  EXPECT_TRUE(f.steps().empty());
  EXPECT_EQ(f.document().layers().size(), 2u);

  // A hidden text layer is not hit, so a press in the middle of its box adds a new text instead of
  // selecting it.
  f.document().update(text, false, [](LumatelLayer& l) { l.isVisible = false; });
  f.model.setPrimary(OmbrelColor{0.2, 0.4, 0.6, 0.8});
  f.press({20 + box.width / 2, 30 + box.height / 2});
  EXPECT_EQ(f.steps(), std::vector<std::string>{"New Text"});
  ASSERT_EQ(f.document().layers().size(), 3u);
  const std::optional<Uuid> added = f.document().activeID();
  // Checked before the id is used: there has to be an active layer, and it must not be the hidden
  // text.
  ASSERT_TRUE(added && *added != text);
  const LumatelLayer& layer = f.document().layer(*f.document().path(*added));
  ASSERT_TRUE(layer.text);
  // The position comes from the press and the colour from the model's first colour, not from the
  // stored text settings, whose x is 20.
  EXPECT_DOUBLE_EQ(layer.text->x, 20 + box.width / 2);
  EXPECT_EQ(layer.text->color, (RGBA{0.2, 0.4, 0.6, 0.8}));
}

TEST(CanvasPressTest, TheEyedropperPicksTheStraightOpaqueColour) {
  struct Case {
    std::string name;
    PointF at;
    EventModifiers keys;
    OmbrelColor primary, secondary;
  };
  const OmbrelColor blue{0, 0, 1, 1};
  const OmbrelColor black{0, 0, 0, 1};
  const std::vector<Case> cases = {
      {"half-transparent red is pure red", {10, 10}, {}, {1, 0, 0, 1}, blue},
      {"a transparent pixel gives black", {20, 20}, {}, black, blue},
      {"with Alt the second colour", {10, 10}, withOption(), blue, {1, 0, 0, 1}},
      {"outside the picture, black", {-3, 500}, {}, black, blue},
      {"far beyond it, black", {1e300, 1e300}, {}, black, blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGBABuffer pixels(200, 150);
    // Stored with its colour multiplied by alpha: 128 red at 128 alpha. Dividing gives 128 / 128 =
    // 1, full red, and the picked colour is made opaque.
    setPixel(pixels, 10, 10, {128, 0, 0, 128});
    PressFixture f(1, pictureSession(pixels));
    f.model.setTool(Tool::eyedropper);
    // Both colours start as blue, which no case picks, so the one that should stay as it was can
    // be told from the one that was set.
    f.model.setPrimary(blue);
    f.model.setSecondary(blue);
    f.press(c.at, c.keys);
    EXPECT_EQ(f.model.primary(), c.primary);
    EXPECT_EQ(f.model.secondary(), c.secondary);
    EXPECT_TRUE(f.steps().empty());
  }
}

TEST(CanvasPressTest, TheZoomToolStepsAroundThePress) {
  PressFixture f(1);
  f.model.setTool(Tool::zoom);
  const PointF at{30, 40};
  // Taken before the press, because viewPoint depends on the zoom and pan that the press changes.
  // The same document point has to end up at the same place in the view.
  const PointF view = f.canvas->viewPoint(at);
  f.press(at);
  EXPECT_GT(f.canvas->zoom(), 1);
  EXPECT_NEAR(f.canvas->viewPoint(at).x, view.x, 1e-9);
  EXPECT_NEAR(f.canvas->viewPoint(at).y, view.y, 1e-9);
  // Two steps out after one step in have to end below 1; a single one might just return to it.
  f.press(at, withOption());
  f.press(at, withOption());
  EXPECT_LT(f.canvas->zoom(), 1);
  EXPECT_TRUE(std::holds_alternative<drag::None>(f.drag()));
}

// ---- Move ----

TEST(CanvasPressTest, AMovePressHidesTheLayerWithoutAStepAndShowsItsGhost) {
  PressFixture f;
  f.model.setTool(Tool::move);
  LumatelLayer top = LumatelLayer::pixelLayer("Top", f.document().grid());
  RGBABuffer pixels(200, 150);
  for (int y = 40; y < 50; ++y) {
    for (int x = 30; x < 50; ++x) setPixel(pixels, x, y, {0, 0, 255, 255});
  }
  top.pixels = TileSet::from(pixels);
  // Read before the layer is moved into the document, after which top must not be relied on.
  const Uuid id = top.id;
  f.document().layers().push_back(std::move(top));
  f.document().setActiveID(id);
  // The layer was pushed straight into the list, past the calls that would record the change, so
  // the tiles have to be marked and flushed by hand. Otherwise the press would start from tiles
  // that lack the layer.
  f.document().markAllDirty();
  f.canvas->flush();

  f.press({35, 45});
  ASSERT_TRUE(std::holds_alternative<drag::Move>(f.drag()));
  EXPECT_EQ(std::get<drag::Move>(f.drag()).layer, id);
  const CanvasWidget::Ghost& ghost = Access::ghost(*f.canvas);
  EXPECT_FALSE(ghost.hidden);
  // The ghost is cut to the layer's painted pixels, x 30 to 50 and y 40 to 50, and not to the
  // whole 200 x 150 layer.
  EXPECT_EQ(ghost.frame, (IRect{30, 40, 20, 10}));
  EXPECT_EQ(ghost.image.size(), QSize(20, 10));
  EXPECT_EQ(ghost.image.pixel(0, 0), qRgb(0, 0, 255));
  // Hidden in the document itself while the history stays as it was, so whatever ends the drag has
  // to deal with the visibility.
  EXPECT_FALSE(f.document().layers().back().isVisible);
  EXPECT_TRUE(f.steps().empty());
  EXPECT_EQ(f.shown(35, 45), (RGBA8{128, 128, 128, 255}));  // the tiles without it
}

TEST(CanvasPressTest, AMovePressOnALayerItCannotMoveDoesNothing) {
  struct Case {
    std::string name;
    std::function<void(PressFixture&)> set;
  };
  const std::vector<Case> cases = {
      {"a locked layer",
       [](PressFixture& f) {
         f.document().update(f.layer().id, false, [](LumatelLayer& l) { l.isLocked = true; });
       }},
      {"an adjustment layer",
       [](PressFixture& f) { f.model.addAdjustment(AdjustmentType::levels); }},
      {"an empty layer", [](PressFixture& f) { f.model.addLayer(); }},
      {"no active layer", [](PressFixture& f) { f.document().setActiveID(std::nullopt); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressFixture f;
    f.model.setTool(Tool::move);
    c.set(f);
    // Counted after the setup, because adding a layer may commit a step of its own. What matters
    // is that the press adds none.
    const std::size_t steps = f.steps().size();
    f.press({35, 45});
    EXPECT_TRUE(std::holds_alternative<drag::None>(f.drag()));
    EXPECT_TRUE(Access::ghost(*f.canvas).hidden);
    EXPECT_EQ(f.steps().size(), steps);
    // A move hides its layer at the press, so a refused move must not leave one hidden with no
    // drag running to bring it back.
    for (const LumatelLayer& layer : f.document().layers()) EXPECT_TRUE(layer.isVisible);
  }
}

}  // namespace
}  // namespace lumatel
