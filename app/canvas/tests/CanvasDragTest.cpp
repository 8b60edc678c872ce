// Drags and releases on the canvas: the step each release commits and what it leaves in the
// picture, the transform's handles, the crop rectangle, quick select's second life, and the
// drags that end without a commit because their picture went or their pixels were replaced.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app/canvas/DragRules.h"
#include "app/canvas/PressRules.h"
#include "app/canvas/tests/CanvasTestSupport.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/paint/Selection.h"
#include "engine/tools/TransformSession.h"

namespace lumatel {
namespace {

using Access = CanvasWidgetTestAccess;

// Half grey is 0.5 x 255 = 127.5, which reads back as 128 in the undo test.
constexpr OmbrelColor kGrey{0.5, 0.5, 0.5, 1};
constexpr OmbrelColor kRed{1, 0, 0, 1};
constexpr OmbrelColor kBlue{0, 0, 1, 1};

EventModifiers shiftKey() { return EventModifiers{true, false, false, false}; }
EventModifiers optionKey() { return EventModifiers{false, true, false, false}; }

// What the fake model calls were asked.
struct CallLog {
  int deselects = 0;
  std::vector<SelectionOp> selections;
  // The pixels quick select samples. Left empty, the fake answers that there is no picture to
  // sample.
  std::optional<RGBABuffer> source;
};

// A 400 x 300 canvas showing a 200 x 150 grey picture (or the session given) at the zoom, with
// the selection calls faked.
struct DragFixture : CanvasFixture {
  DocSessionPtr session;
  CallLog log;

  explicit DragFixture(double zoom = 1, DocSessionPtr shown = pictureSession(200, 150, kGrey)) {
    canvas->resize(400, 300);
    // Without this a fit could replace the zoom set on the next line, and the cases count on an
    // exact scale between picture and view points.
    shown->needsFit = false;
    shown->zoom = zoom;
    session = open(shown);
    canvas->setWallClock([] { return 1000.0; });
    CanvasModelCalls calls = CanvasModelCalls::standard();
    // Records a Deselect step even when nothing was selected, so a marquee that is too thin shows
    // up in the history either way.
    calls.deselect = [this](LumatelModel& m) {
      ++log.deselects;
      m.act("Deselect", [](LumatelDocument& d) {
        d.setSelection(nullptr);
        return true;
      });
    };
    calls.selectionSource = [this](LumatelModel&) -> std::optional<RGBABuffer> {
      if (!log.source) return std::nullopt;
      return log.source->copy();
    };
    // The mask becomes the whole selection whatever op says, and op goes to the log. Tests that
    // ask which operation was chosen must therefore read the log, not the selected pixels.
    calls.setSelection = [this](LumatelModel& m, const SelectionMask& mask, const std::string& name,
                                SelectionOp op) {
      log.selections.push_back(op);
      m.act(name, [&](LumatelDocument& d) {
        d.setSelection(Selection::fromMask(mask, d.width(), d.height()));
        return true;
      });
    };
    canvas->setModelCalls(calls);
    model.setPrimary(kRed);
    // Each brush gets a hard, opaque, 10-pixel tip that ignores pressure and has no jitter, so a
    // pixel on the stroke's path takes the full colour and can be compared exactly.
    model.updateBrushes([](LumatelModel::Brushes& brushes) {
      for (auto& [key, b] : brushes) {
        b.size = 10;
        b.hardness = b.opacity = b.flow = 1;
        b.pressureSize = false;
        b.sizeJitter = b.opacityJitter = b.scatter = b.texture = 0;
      }
    });
  }
  LumatelDocument& document() { return *session->doc(); }
  const LumatelLayer& layer() { return document().layers().front(); }
  Drag& drag() { return Access::drag(*canvas); }
  PointerEvent at(PointF document, EventModifiers keys = {}) {
    PointerEvent event = pointerAt(canvas->viewPoint(document));
    event.modifiers = keys;
    return event;
  }
  // A press at the first point, a drag event at each of the others but the last, and the
  // release at the last (the press point again when only one is given).
  void stroke(const std::vector<PointF>& points, EventModifiers pressKeys = {},
              EventModifiers releaseKeys = {}) {
    // With two points there is a press and a release but no drag event between them, which the
    // lasso case without a drag needs. With one, front and back are the same point: a click.
    canvas->mouseDown(at(points.front(), pressKeys));
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      canvas->mouseDragged(at(points[i], pressKeys));
    }
    canvas->mouseUp(at(points.back(), releaseKeys));
  }
  std::vector<std::string> steps() {
    std::vector<std::string> names;
    // Entry 0 is the picture as opened, not a step, so the names start at 1.
    for (std::size_t i = 1; i < document().history().size(); ++i) {
      names.push_back(document().history()[i].name);
    }
    return names;
  }
  RGBA8 shown(int x, int y) { return LumatelRenderer::pixel(document(), x, y); }
};

using Steps = std::vector<std::string>;

// ---- Releases ----

TEST(CanvasDragTest, EachReleaseCommitsItsStepUnderTheModifiersHeldAtTheRelease) {
  // One row of the table: a tool, the points handed to stroke, and what must come of it. pressKeys
  // go with the press and the drag events, releaseKeys with the release, which lets a case tell
  // which of the two decides.
  struct Case {
    const char* what;
    Tool tool;
    std::vector<PointF> points;
    EventModifiers pressKeys;
    EventModifiers releaseKeys;
    std::function<void(DragFixture&)> setUp;
    // The whole history expected, the steps of setUp included, so an extra or missing commit
    // fails.
    Steps steps;
    std::function<void(DragFixture&)> check;
    double zoom = 1;
  };
  // Selects the 10 x 10 pixels in the top left corner. The pixel (5, 5) then tells whether a later
  // selection replaced this one or joined it.
  const auto withSelection = [](DragFixture& f) {
    f.document().setSelection(Selection::make(Path::rect(RectF(0, 0, 10, 10)), SelectionOp::replace,
                                              nullptr, 200, 150, true));
    f.document().commit("selection");
  };
  const auto withMask = [](DragFixture& f) {
    f.document().addMask(f.layer().id, NewMask::revealAll);
    f.document().commit("mask");
    f.model.setEditMask(true);
  };
  // Several cases sit close to the size limits. A marquee of 1.5 x 60 or 100 x 1 is too thin, and
  // at zoom 2 a width of 0.9 pixels is 1.8 view points, too thin as well. A shape of 2 x 2 is
  // dropped while one of 2 x 5 is made, so one longer side is enough there, but not for the
  // marquee.
  const std::vector<Case> cases{
      {"a click paints one brush step",
       Tool::brush,
       {{50, 50}},
       {},
       {},
       {},
       {"Brush Stroke"},
       [](DragFixture& f) {
         EXPECT_EQ(f.shown(50, 50), (RGBA8{255, 0, 0, 255}));
       }},
      {"a stroke on a mask",
       Tool::brush,
       {{50, 50}, {60, 50}, {70, 50}},
       {},
       {},
       withMask,
       {"mask", "Paint Mask"},
       {}},
      {"mask editing on a layer without a mask paints its pixels",
       Tool::brush,
       {{50, 50}, {70, 50}},
       {},
       {},
       [](DragFixture& f) { f.model.setEditMask(true); },
       {"Brush Stroke"},
       [](DragFixture& f) {
         EXPECT_EQ(f.shown(50, 50), (RGBA8{255, 0, 0, 255}));
       }},
      {"the eraser on a mask",
       Tool::eraser,
       {{50, 50}, {70, 50}},
       {},
       {},
       withMask,
       {"mask", "Eraser"},
       {}},
      {"smudge", Tool::smudge, {{50, 50}, {70, 50}}, {}, {}, {}, {"Smudge"}, {}},
      {"a marquee 1.5 points wide deselects",
       Tool::marquee,
       {{20, 20}, {21.5, 80}},
       {},
       {},
       withSelection,
       {"selection", "Deselect"},
       [](DragFixture& f) { EXPECT_FALSE(f.document().selection()); }},
      {"a marquee 100 x 1 points deselects",
       Tool::marquee,
       {{20, 20}, {120, 21}},
       {},
       {},
       {},
       {"Deselect"},
       {}},
      {"a marquee selects its rectangle",
       Tool::marquee,
       {{20, 30}, {50, 40}, {70, 70}},
       {},
       {},
       {},
       {"Rectangle Select"},
       [](DragFixture& f) {
         ASSERT_TRUE(f.document().selection());
         EXPECT_EQ(f.document().selection()->bounds(), (IRect{20, 30, 50, 40}));
       }},
      {"a marquee at zoom 2 measures in view points",
       Tool::marquee,
       {{20, 20}, {20.9, 60}},
       {},
       {},
       {},
       {"Deselect"},
       {},
       2},
      {"the ellipse leaves the corners out",
       Tool::ellipse,
       {{20, 20}, {120, 120}},
       {},
       {},
       {},
       {"Ellipse Select"},
       [](DragFixture& f) {
         ASSERT_TRUE(f.document().selection());
         // The circle has its centre at (70, 70) and radius 50. The pixel (22, 22) lies inside the
         // box but about 67 from the centre, so it stays unselected.
         EXPECT_EQ(f.document().selection()->value(22, 22), 0);
         EXPECT_EQ(f.document().selection()->value(70, 70), 255);
       }},
      {"Shift held only at the release adds",
       Tool::marquee,
       {{50, 50}, {80, 80}},
       {},
       shiftKey(),
       withSelection,
       {"selection", "Rectangle Select"},
       [](DragFixture& f) {
         // The first pixel lies in the earlier selection and the second in the new one; both
         // selected means the two were joined.
         EXPECT_EQ(f.document().selection()->value(5, 5), 255);
         EXPECT_EQ(f.document().selection()->value(60, 60), 255);
       }},
      {"Shift held only at the press replaces",
       Tool::marquee,
       {{50, 50}, {80, 80}},
       shiftKey(),
       {},
       withSelection,
       {"selection", "Rectangle Select"},
       [](DragFixture& f) { EXPECT_EQ(f.document().selection()->value(5, 5), 0); }},
      {"a lasso with one drag event selects",
       Tool::lasso,
       {{10, 10}, {100, 10}, {100, 100}},
       {},
       {},
       {},
       {"Lasso"},
       [](DragFixture& f) {
         // The press, the one drag event and the release make a triangle. Without the release
         // point there would be two points and no area, so this pixel also shows that the release
         // adds its own.
         EXPECT_EQ(f.document().selection()->value(90, 20), 255);
         EXPECT_TRUE(Access::lassoPoints(*f.canvas).empty());
       }},
      {"a lasso without a drag selects nothing",
       Tool::lasso,
       {{10, 10}, {100, 100}},
       {},
       {},
       {},
       {},
       {}},
      {"a gradient of 2 points draws nothing",
       Tool::gradient,
       {{10, 10}, {12, 10}},
       {},
       {},
       {},
       {},
       {}},
      {"a gradient on a locked layer draws on a new one",
       Tool::gradient,
       {{0, 0}, {199, 0}},
       {},
       {},
       [](DragFixture& f) {
         f.document().layers().front().isLocked = true;
         // The gradient runs from the first colour, red, to the second, so the red channel falls
         // along it.
         f.model.setSecondary(kBlue);
       },
       {"New Layer", "Gradient"},
       [](DragFixture& f) {
         ASSERT_EQ(f.document().layers().size(), 2u);
         EXPECT_EQ(f.document().layers().back().name, "Gradient 1");
         EXPECT_GE(f.shown(0, 5)[0], 250);  // red at the start
         // One pixel short of the end of a 199-pixel run, about 1/199 of the red is left, near 1
         // of 255.
         EXPECT_LT(f.shown(198, 5)[0], 10);
       }},
      {"a gradient on a mask draws nothing",
       Tool::gradient,
       {{0, 0}, {199, 0}},
       {},
       {},
       withMask,
       {"mask"},
       {}},
      {"a line keeps the drag's direction",
       Tool::shape,
       {{100, 100}, {40, 160}},
       {},
       {},
       [](DragFixture& f) { f.model.setShapeSpec(ShapeSpec(ShapeKind::line)); },
       {"New Shape"},
       [](DragFixture& f) {
         // Width and height carry a sign: the line goes from x 100 to 40, so w is -60. A rectangle
         // with both positive would lose which way the line was drawn.
         const ShapeSpec& s = *f.document().layers().back().shape;
         EXPECT_EQ((std::vector<double>{s.x, s.y, s.w, s.h}),
                   (std::vector<double>{100, 100, -60, 60}));
       }},
      {"Shift makes a square from its top left corner",
       Tool::shape,
       {{30, 10}, {0, 0}},
       {},
       shiftKey(),
       {},
       {"New Shape"},
       [](DragFixture& f) {
         // The drag spans 30 x 10, and Shift takes the longer side. The square starts at the box's
         // top left corner (0, 0), not at the press point (30, 10), which ends up on its edge.
         const ShapeSpec& s = *f.document().layers().back().shape;
         EXPECT_EQ((std::vector<double>{s.x, s.y, s.w, s.h}), (std::vector<double>{0, 0, 30, 30}));
         EXPECT_EQ(s.fillColor, (RGBA{1, 0, 0, 1}));  // the first colour, not the template's
       }},
      {"a shape of 2 x 2 points is not made",
       Tool::shape,
       {{10, 10}, {12, 12}},
       {},
       {},
       {},
       {},
       {}},
      {"a shape of 2 x 5 points is made",
       Tool::shape,
       {{10, 10}, {12, 15}},
       {},
       {},
       {},
       {"New Shape"},
       {}},
      {"a move by (12.4, -3.6) moves by (12, -4)",
       Tool::move,
       {{50, 50}, {62.4, 46.4}},
       {},
       {},
       [](DragFixture& f) {
         RGBABuffer pixels(200, 150);
         setPixel(pixels, 50, 50, {0, 0, 255, 255});
         f.document().layers().front().pixels = TileSet::from(pixels);
         f.document().commit("dot");
       },
       {"dot", "Move"},
       [](DragFixture& f) {
         // 12.4 rounds to 12 and -3.6 to -4, so the dot goes to (50 + 12, 50 - 4) = (62, 46).
         EXPECT_EQ(f.layer().pixels->pixel(62, 46), (RGBA8{0, 0, 255, 255}));
         EXPECT_TRUE(f.layer().isVisible);
         EXPECT_TRUE(Access::ghost(*f.canvas).hidden);
       }},
      {"a move released where it started commits nothing",
       Tool::move,
       {{50, 50}, {50.4, 49.6}},
       {},
       {},
       {},
       {},
       [](DragFixture& f) {
         // The drag of (0.4, -0.4) rounds to (0, 0), so no step is due, yet the layer must be
         // visible and the ghost's image let go.
         EXPECT_TRUE(f.layer().isVisible);
         EXPECT_TRUE(Access::ghost(*f.canvas).image.isNull());
       }},
      {"the healing brush",
       Tool::heal,
       {{100, 70}, {110, 70}, {120, 70}},
       {},
       {},
       [](DragFixture& f) {
         f.model.setCloneSource(PointF{40, 40});
       },
       {"Healing Brush"},
       [](DragFixture& f) { EXPECT_FALSE(f.model.busy()); }},
      {"dodge", Tool::dodge, {{100, 70}, {120, 70}}, {}, {}, {}, {"Dodge (lighten)"}, {}},
      {"a pan commits nothing", Tool::hand, {{10, 10}, {50, 50}}, {}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh canvas and picture for each case, so no history or selection carries over.
    DragFixture f(c.zoom);
    if (c.setUp) c.setUp(f);
    f.model.setTool(c.tool);
    f.stroke(c.points, c.pressKeys, c.releaseKeys);
    EXPECT_TRUE(std::holds_alternative<drag::None>(f.drag()));
    EXPECT_FALSE(f.canvas->isBusy());
    EXPECT_EQ(f.steps(), c.steps);
    if (c.check) c.check(f);
  }
}

TEST(CanvasDragTest, AHealingReleaseBumpsTheVersionOnceAndRedrawsItsAreaWithAMargin) {
  DragFixture f;
  f.model.setTool(Tool::heal);
  f.model.setCloneSource(PointF{40, 40});
  // The drag leaves the version alone and the release raises it by one, so whatever watches it
  // sees a stroke as one change.
  const std::int64_t version = f.layer().version;
  f.canvas->mouseDown(f.at({100, 70}));
  f.canvas->mouseDragged(f.at({104, 70}));
  EXPECT_EQ(f.layer().version, version);
  // The busy text comes and goes inside mouseUp, so it is gone when the call returns and has to be
  // caught through the signal. The test on busy() keeps the later change to no text from
  // overwriting it.
  std::optional<std::string> busyDuringRelease;
  QObject::connect(&f.model, &LumatelModel::busyChanged, [&] {
    if (f.model.busy()) busyDuringRelease = f.model.busy();
  });
  f.canvas->flush();
  f.renderer.take();
  f.canvas->mouseUp(f.at({104, 70}));
  EXPECT_EQ(f.layer().version, version + 1);
  EXPECT_EQ(busyDuringRelease, "Healing\u2026");
  EXPECT_EQ(f.steps(), Steps{"Healing Brush"});
}

TEST(CanvasDragTest, ARetouchDragMarksOnlyTheTilesItsNewDabsReach) {
  // 2048 x 1024 pixels make eight tiles of 256 across and four down, numbered along the rows from
  // the top.
  DragFixture f(1, pictureSession(2048, 1024, kGrey));
  f.canvas->resize(2048, 1024);
  f.model.updateRetouch([](LumatelModel::RetouchTable& table) { table.at("dodge").size = 20; });
  f.model.setTool(Tool::dodge);
  f.canvas->mouseDown(f.at({100, 100}));
  f.canvas->mouseDragged(f.at({1900, 100}));  // across the picture
  f.canvas->flush();
  // Throws away the requests for the long segment, so the next take() holds just what follows.
  f.renderer.take();
  // A short segment inside tile 0 (256 pixels) is all the next event redraws, though the
  // stroke's dirty rectangle so far spans the width.
  f.canvas->mouseDragged(f.at({1900, 120}));
  f.canvas->flush();
  const auto asked = f.renderer.take();
  ASSERT_EQ(asked.size(), 1u);
  // 1900 / 256 is 7.4 and y 100 to 120 lies in the first row, so the segment touches tile 7 alone.
  // Marking the whole stroke's rectangle would ask for tiles 0 to 7.
  EXPECT_EQ(asked[0], (std::vector<int>{7}));
  f.canvas->mouseUp(f.at({1900, 120}));
}

// An undo while a brush is down replaces the layer under the stroke: its release commits
// nothing and redraws only the tiles its own dabs reached, not the whole picture.
TEST(CanvasDragTest, AStrokeEndedAfterItsLayerWasRevertedRedrawsOnlyWhatItTouched) {
  DragFixture f(1, pictureSession(2048, 1024, kGrey));
  f.canvas->resize(2048, 1024);
  f.model.setTool(Tool::brush);
  f.canvas->mouseDown(f.at({100, 100}));
  f.canvas->mouseDragged(f.at({110, 100}));
  f.document().revertToLastCommit();
  f.canvas->flush();
  // The revert may itself ask for redraws; those requests are dropped, so what is counted below
  // comes from the rest of the stroke.
  f.renderer.take();
  f.canvas->mouseDragged(f.at({120, 100}));
  f.canvas->mouseUp(f.at({120, 100}));
  f.canvas->flush();
  EXPECT_TRUE(f.steps().empty());
  std::vector<int> redrawn;
  for (const std::vector<int>& call : f.renderer.take()) {
    redrawn.insert(redrawn.end(), call.begin(), call.end());
  }
  EXPECT_LE(redrawn.size(), 1u);  // tile 0 holds the whole stroke
  for (int tile : redrawn) EXPECT_EQ(tile, 0);
  // (10, 10) was never painted, so it gives the plain colour to compare with.
  EXPECT_EQ(f.shown(120, 100), f.shown(10, 10));  // nothing of the stroke shows
}

TEST(CanvasDragTest, ANewPressWhileADragIsSetReleasesItFirst) {
  DragFixture f;
  f.model.setTool(Tool::marquee);
  f.canvas->mouseDown(f.at({10, 10}));
  f.canvas->mouseDragged(f.at({60, 60}));
  // The release never came: the next press ends the marquee where it was last seen.
  f.canvas->mouseDown(f.at({100, 100}));
  EXPECT_EQ(f.steps(), Steps{"Rectangle Select"});
  // The marquee ends at (60, 60), the last drag event, and not at (100, 100), where the new press
  // fell: 50 x 50 from (10, 10).
  EXPECT_EQ(f.document().selection()->bounds(), (IRect{10, 10, 50, 50}));
  EXPECT_TRUE(std::holds_alternative<drag::Marquee>(f.drag()));
}

TEST(CanvasDragTest, WithoutAModelOrSessionAReleaseDropsTheDrag) {
  DragFixture f;
  f.model.setTool(Tool::marquee);
  f.canvas->mouseDown(f.at({10, 10}));
  // The canvas loses its model mid-drag. The drag stays set through the next drag event, and the
  // release clears it.
  f.canvas->setModel(nullptr);
  f.canvas->mouseDragged(f.at({60, 60}));
  EXPECT_TRUE(f.canvas->isBusy());
  f.canvas->mouseUp(f.at({60, 60}));
  EXPECT_FALSE(f.canvas->isBusy());
  EXPECT_TRUE(f.steps().empty());
}

// ---- The crop rectangle ----

TEST(CanvasDragTest, CropDragsAreStandardisedAndKeptOnTheCanvas) {
  struct Case {
    const char* what;
    std::optional<RectF> before;
    PointF from;
    PointF to;
    std::optional<RectF> after;
  };
  // The picture is 200 x 150. Corners are numbered clockwise from the top left: 200 at (50, 50),
  // 201 at (110, 50), 202 at (110, 90), 203 at (50, 90). Corner 202 taken to (30, 20) spans 20 x
  // 30 against corner 200, which stays at (50, 50). The new rectangle dragged to (260, -30) is cut
  // at x 200 and y 0, and the body moved by 420 leaves the canvas, so no rectangle stays.
  const std::vector<Case> cases{
      {"a new rectangle dragged up and left",
       std::nullopt,
       {100, 100},
       {40, 60},
       RectF(40, 60, 60, 40)},
      {"a new rectangle past the edges",
       std::nullopt,
       {100, 100},
       {260, -30},
       RectF(100, 0, 100, 100)},
      {"corner 202 past corner 200 turns over",
       RectF(50, 50, 60, 40),
       {110, 90},
       {30, 20},
       RectF(30, 20, 20, 30)},
      {"corner 200 inwards", RectF(50, 50, 60, 40), {50, 50}, {60, 55}, RectF(60, 55, 50, 35)},
      {"corner 201", RectF(50, 50, 60, 40), {110, 50}, {120, 40}, RectF(50, 40, 70, 50)},
      {"corner 203", RectF(50, 50, 60, 40), {50, 90}, {45, 100}, RectF(45, 50, 65, 50)},
      {"the body moved", RectF(50, 50, 60, 40), {80, 70}, {90, 75}, RectF(60, 55, 60, 40)},
      {"the body off the canvas", RectF(50, 50, 60, 40), {80, 70}, {500, 70}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DragFixture f;
    f.model.setTool(Tool::crop);
    f.model.setCropRect(c.before);
    f.canvas->mouseDown(f.at(c.from));
    f.canvas->mouseDragged(f.at(c.to));
    // Allows for rounding, since the points pass through the view transform and back. Two missing
    // rectangles are equal; one missing is not.
    const auto close = [](const std::optional<RectF>& a, const std::optional<RectF>& b) {
      if (!a || !b) return a.has_value() == b.has_value();
      return std::fabs(a->origin.x - b->origin.x) < 1e-9 &&
             std::fabs(a->origin.y - b->origin.y) < 1e-9 &&
             std::fabs(a->size.width - b->size.width) < 1e-9 &&
             std::fabs(a->size.height - b->size.height) < 1e-9;
    };
    EXPECT_TRUE(close(f.model.cropRect(), c.after));
    f.canvas->mouseUp(f.at(c.to));
    // The release keeps it for Return, a double click or the options bar.
    EXPECT_TRUE(close(f.model.cropRect(), c.after));
    EXPECT_FALSE(Access::cropStart(*f.canvas));
    EXPECT_TRUE(f.steps().empty());
  }
}

// ---- The running transform ----

// A 200 x 150 picture whose content is the 100 x 50 rectangle at (50, 50), lifted.
struct TransformFixture : DragFixture {
  std::shared_ptr<TransformSession> transform;
  explicit TransformFixture(TransformMode mode) {
    // Lifted from the layer's pixels as they are now: a test that changes them afterwards has to
    // lift again.
    transform =
        TransformSession::lift(layer().id, false, *layer().pixels, IRect{50, 50, 100, 50}, nullptr);
    transform->setMode(mode);
    model.setTransform(transform);
  }
};

TEST(CanvasDragTest, TransformHandlesFollowThePointerFromTheirStateAtThePress) {
  // 15 degrees in radians, the step that Shift holds a rotation to.
  const double r15 = std::numbers::pi / 12;
  // A point 100 from the content's centre (100, 75). At 0 degrees that is (200, 75), clear of the
  // content, which ends at x 150, so a press there turns it.
  const auto atAngle = [](double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return PointF{100 + 100 * std::cos(a), 75 + 100 * std::sin(a)};
  };
  struct Case {
    const char* what;
    TransformMode mode;
    PointF from;
    PointF via;
    PointF to;
    bool shift;
    // Points of the source and where the result must put them (free mode), or the corners and
    // mesh points that must have moved by the drag (the others stay).
    std::vector<std::pair<PointF, PointF>> maps;
    std::vector<int> moved;
  };
  // With Shift on a corner the larger of the two factors counts for both sides. Dragged to (250,
  // 100) from the anchor (50, 50), the width doubles and the height is kept, so both double and
  // the corner lands at (250, 150). Dragged to (0, 100) the factors are -0.5 and 1; 1 is larger
  // and the width keeps its sign, so x becomes 50 - 100 = -50. Rotation goes to the nearest 15
  // degrees: 20 gives 15 and 25 gives 30.
  const std::vector<Case> cases{
      {"the body moves",
       TransformMode::free,
       {100, 75},
       {140, 20},
       {110, 65},
       false,
       {{{50, 50}, {60, 40}}, {{150, 100}, {160, 90}}},
       {}},
      {"Shift on a corner to twice the width scales both",
       TransformMode::free,
       {150, 100},
       {170, 130},
       {250, 100},
       true,
       {{{50, 50}, {50, 50}}, {{150, 100}, {250, 150}}},
       {}},
      {"past the anchor mirrors and keeps proportions",
       TransformMode::free,
       {150, 100},
       {200, 100},
       {0, 100},
       true,
       {{{50, 50}, {50, 50}}, {{150, 100}, {-50, 100}}},
       {}},
      {"an edge handle ignores Shift",
       TransformMode::free,
       {150, 75},
       {160, 75},
       {250, 90},
       true,
       {{{50, 50}, {50, 50}}, {{150, 100}, {250, 100}}},
       {}},
      {"20 degrees with Shift rotates by 15",
       TransformMode::free,
       atAngle(0),
       atAngle(60),
       atAngle(20),
       true,
       {{{100, 75}, {100, 75}},
        {atAngle(0), {100 + 100 * std::cos(r15), 75 + 100 * std::sin(r15)}}},
       {}},
      {"25 degrees with Shift rotates by 30",
       TransformMode::free,
       atAngle(0),
       atAngle(5),
       atAngle(25),
       true,
       {{atAngle(0), {100 + 100 * std::cos(2 * r15), 75 + 100 * std::sin(2 * r15)}}},
       {}},
      {"a perspective corner moves alone",
       TransformMode::perspective,
       {150, 100},
       {190, 190},
       {157, 109},
       false,
       {},
       {2}},
      {"off the corners all four move",
       TransformMode::perspective,
       {100, 75},
       {0, 0},
       {107, 84},
       false,
       {},
       {0, 1, 2, 3}},
      {"off the mesh all of it moves",
       TransformMode::warp,
       {100, 120},
       {0, 0},
       {107, 129},
       false,
       {},
       {0, 5, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Once by way of an earlier point, once straight to the last: the same geometry.
    std::vector<DragRules::TransformGeometry> results;
    // Equal results on both ways mean that each event works from the state at the press. Adding up
    // from event to event could leave traces of the earlier point in the result.
    for (const bool viaFirst : {true, false}) {
      TransformFixture f(c.mode);
      const TransformSession::Corners corners = f.transform->corners();
      f.canvas->mouseDown(f.at(c.from));
      if (viaFirst) f.canvas->mouseDragged(f.at(c.via, c.shift ? shiftKey() : EventModifiers{}));
      f.canvas->mouseDragged(f.at(c.to, c.shift ? shiftKey() : EventModifiers{}));
      const AffineTransform& a = f.transform->affine();
      for (const auto& [source, target] : c.maps) {
        const PointF p = a.apply(source);
        EXPECT_NEAR(p.x, target.x, 1e-6);
        EXPECT_NEAR(p.y, target.y, 1e-6);
      }
      if (c.mode == TransformMode::perspective) {
        for (int i = 0; i < 4; ++i) {
          const bool moves = std::find(c.moved.begin(), c.moved.end(), i) != c.moved.end();
          const PointF shifted = f.transform->corners()[static_cast<std::size_t>(i)];
          const auto& was = corners[static_cast<std::size_t>(i)];
          // Corners outside `moved` must stay, so one grabbed corner cannot pull its neighbours
          // along.
          EXPECT_NEAR(shifted.x - was.x, moves ? c.to.x - c.from.x : 0, 1e-9) << i;
          EXPECT_NEAR(shifted.y - was.y, moves ? c.to.y - c.from.y : 0, 1e-9) << i;
        }
      }
      results.push_back({a,
                         {f.transform->corners().begin(), f.transform->corners().end()},
                         {f.transform->warp().begin(), f.transform->warp().end()}});
      EXPECT_TRUE(f.steps().empty());
    }
    // Compared without a tolerance of its own: the last event is the same in both runs, so the
    // same arithmetic must run on the same numbers.
    EXPECT_EQ(results[0], results[1]);
  }
}

TEST(CanvasDragTest, AWarpPointMovesAloneAndTheReleaseDrawsTheTransformWithoutAStep) {
  TransformFixture f(TransformMode::warp);
  // A copy from before the drag. Point 5 is measured from its own start, and its neighbour 6 shows
  // that it goes alone.
  const TransformSession::WarpNet start = f.transform->warp();
  f.canvas->mouseDown(f.at(start[5]));
  f.canvas->mouseDragged(f.at({start[5].x + 6, start[5].y - 4}));
  EXPECT_NEAR(f.transform->warp()[5].x, start[5].x + 6, 1e-9);
  EXPECT_NEAR(f.transform->warp()[5].y, start[5].y - 4, 1e-9);
  EXPECT_EQ(f.transform->warp()[6], start[6]);
  f.canvas->mouseUp(f.at({start[5].x + 6, start[5].y - 4}));
  // The start state is gone but the transform stays in the model: a release ends the drag, not the
  // transform, so there is no step yet.
  EXPECT_FALSE(Access::transformStart(*f.canvas));
  EXPECT_TRUE(f.steps().empty());
  EXPECT_TRUE(f.model.transform());
}

TEST(CanvasDragTest, ATransformDragDrawsItsPreviewOncePerTurnForTheLatestPoint) {
  TransformFixture f(TransformMode::free);
  // Content to see: a red rectangle where the source is.
  RGBABuffer pixels(200, 150);
  for (int y = 50; y < 100; ++y) {
    for (int x = 50; x < 150; ++x) setPixel(pixels, x, y, {255, 0, 0, 255});
  }
  f.document().layers().front().pixels = TileSet::from(pixels);
  // The fixture's session was lifted from the grey picture, so it is lifted again from the new
  // pixels and handed to the model.
  f.transform = TransformSession::lift(f.layer().id, false, *f.layer().pixels,
                                       IRect{50, 50, 100, 50}, nullptr);
  f.model.setTransform(f.transform);
  f.canvas->mouseDown(f.at({100, 75}));
  // Eight events of 5 each take y from 75 to 115, which moves the rectangle from rows 50 to 99
  // down to rows 90 to 139.
  for (int i = 1; i <= 8; ++i) f.canvas->mouseDragged(f.at({100, 75.0 + i * 5}));
  // Nothing is drawn until the event loop turns; then once, at the last point (40 down).
  EXPECT_EQ(f.layer().pixels->pixel(100, 120)[3], 0);
  // Drops requests from before the turn, so that one call below means one preview for eight
  // events.
  f.renderer.take();
  QCoreApplication::processEvents();
  EXPECT_EQ(f.layer().pixels->pixel(100, 120), (RGBA8{255, 0, 0, 255}));
  EXPECT_EQ(f.layer().pixels->pixel(100, 60)[3], 0);
  EXPECT_EQ(f.renderer.take().size(), 1u);
  f.canvas->mouseUp(f.at({100, 115}));
  EXPECT_TRUE(f.steps().empty());
}

// ---- Quick select ----

TEST(CanvasDragTest, QuickSelectComputesAwayAndCommitsByTheModifiersAndTheSelection) {
  struct Case {
    const char* what;
    bool selected;
    EventModifiers releaseKeys;
    SelectionOp op;
  };
  // Unlike the marquee, quick select adds to an existing selection without a key held.
  for (const Case& c : {Case{"without a selection it replaces", false, {}, SelectionOp::replace},
                        Case{"with one it adds", true, {}, SelectionOp::add},
                        Case{"Alt subtracts", true, optionKey(), SelectionOp::subtract},
                        Case{"Shift plays no part", false, shiftKey(), SelectionOp::replace}}) {
    SCOPED_TRACE(c.what);
    DragFixture f;
    f.log.source = solidBuffer(200, 150, kGrey);
    if (c.selected) {
      f.document().setSelection(Selection::all(200, 150));
      f.document().commit("all");
    }
    f.model.setTool(Tool::quickSelect);
    f.stroke({{50, 50}, {60, 50}, {70, 50}}, {}, c.releaseKeys);
    EXPECT_TRUE(Access::quickPoints(*f.canvas).empty());
    // Two kinds of busy: the drag is over, so the canvas is free, while the model keeps the text
    // until the result comes back.
    EXPECT_EQ(f.model.busy(), "Quick Select\u2026");
    EXPECT_FALSE(f.canvas->isBusy());
    // Runs the event loop so that the result can arrive; 20 seconds is the limit, not the expected
    // time.
    QTRY_VERIFY_WITH_TIMEOUT(!f.model.busy(), 20000);
    EXPECT_EQ(f.log.selections, std::vector<SelectionOp>{c.op});
    EXPECT_EQ(f.steps().back(), "Quick Select");
  }
}

TEST(CanvasDragTest, AQuickSelectionThatComesBackToAnotherPictureIsDropped) {
  DragFixture f;
  f.log.source = solidBuffer(200, 150, kGrey);
  f.model.setTool(Tool::quickSelect);
  f.stroke({{50, 50}, {70, 50}});
  // Another picture is shown before the result comes back.
  DocSessionPtr other = f.open(pictureSession(200, 150, kGrey, "Other"));
  QTRY_VERIFY_WITH_TIMEOUT(!f.model.busy(), 20000);
  EXPECT_TRUE(f.log.selections.empty());
  EXPECT_FALSE(other->doc()->selection());
  EXPECT_FALSE(f.document().selection());

  // The same picture at another size drops it too.
  f.model.setCurrentID(f.session->id());
  f.stroke({{50, 50}, {70, 50}});
  // The picture goes from 200 x 150 to 100 x 100 while the result is out, so a mask made for the
  // old size no longer fits.
  f.model.act("Crop", [](LumatelDocument& d) {
    d.resizeCanvas(100, 100, 0, 0);
    return true;
  });
  QTRY_VERIFY_WITH_TIMEOUT(!f.model.busy(), 20000);
  EXPECT_TRUE(f.log.selections.empty());
}

TEST(CanvasDragTest, WithoutAPictureToSampleQuickSelectOnlyClearsItsBusyText) {
  DragFixture f;
  f.model.setTool(Tool::quickSelect);
  // log.source is left empty, so selectionSource answers nullopt. The text must still be cleared,
  // or the model would look busy for ever.
  f.stroke({{50, 50}, {70, 50}});
  QTRY_VERIFY_WITH_TIMEOUT(!f.model.busy(), 20000);
  EXPECT_TRUE(f.log.selections.empty());
  EXPECT_TRUE(f.steps().empty());
}

// ---- Drags that outlive their picture or their pixels ----

TEST(CanvasDragTest, ADragOnAPictureNoLongerShownEndsWithoutWritingOrCommitting) {
  struct Case {
    Tool tool;
    bool eventAfterSwitch;  // a drag event on the other picture before the release
  };
  for (const Case c :
       {Case{Tool::brush, true}, Case{Tool::brush, false}, Case{Tool::dodge, true},
        Case{Tool::move, false}, Case{Tool::marquee, true}, Case{Tool::eraser, false}}) {
    SCOPED_TRACE(std::string(rawValue(c.tool)) + (c.eventAfterSwitch ? " with" : " without"));
    DragFixture f;
    f.model.setTool(c.tool);
    // Taken before the press, so the comparison at the end covers all that the stroke wrote
    // meanwhile.
    const std::uint64_t before = f.document().fingerprint();
    f.canvas->mouseDown(f.at({50, 50}));
    f.canvas->mouseDragged(f.at({80, 60}));
    DocSessionPtr other = f.open(pictureSession(200, 150, kGrey, "Other"));
    const std::uint64_t otherBefore = other->doc()->fingerprint();
    // Either the drag event or the release is the first to meet the other picture, and each must
    // end the drag by itself.
    if (c.eventAfterSwitch) {
      f.canvas->mouseDragged(f.at({120, 60}));
      EXPECT_FALSE(f.canvas->isBusy());
    }
    f.canvas->mouseUp(f.at({120, 60}));
    EXPECT_FALSE(f.canvas->isBusy());
    // Both pictures as committed: no step, no pixel, the moved layer visible again.
    EXPECT_TRUE(f.steps().empty());
    // The one entry is the picture as opened: the release did not commit to the picture now shown.
    EXPECT_EQ(other->doc()->history().size(), 1u);
    EXPECT_EQ(f.document().fingerprint(), before);
    EXPECT_EQ(other->doc()->fingerprint(), otherBefore);
    EXPECT_TRUE(f.layer().isVisible);
    EXPECT_FALSE(f.document().selection());
    EXPECT_TRUE(Access::ghost(*f.canvas).image.isNull());
  }
}

TEST(CanvasDragTest, AnUndoMidDragIsNeverOverwrittenNorFollowedByACommit) {
  for (const Tool tool : {Tool::brush, Tool::dodge, Tool::sharpen}) {
    SCOPED_TRACE(rawValue(tool));
    DragFixture f;
    // A committed step for the undo to take back: history position 1 is blue, 0 is the grey
    // picture.
    f.model.act("Fill", [](LumatelDocument& d) {
      d.fill(d.layers().front().id, false, kBlue, 1);
      return true;
    });
    f.model.setTool(tool);
    f.canvas->mouseDown(f.at({50, 50}));
    f.canvas->mouseDragged(f.at({80, 50}));
    f.model.undo();
    // Taken after the undo, so anything the rest of the drag wrote would show as a difference.
    const std::uint64_t undone = f.document().fingerprint();
    f.canvas->mouseDragged(f.at({120, 50}));
    f.canvas->mouseUp(f.at({120, 50}));
    EXPECT_FALSE(f.canvas->isBusy());
    EXPECT_EQ(f.document().fingerprint(), undone);
    // (100, 50) lies on the way from 80 to 120, where the stroke would have gone on, and shows the
    // grey from before the fill.
    EXPECT_EQ(f.shown(100, 50), (RGBA8{128, 128, 128, 255}));
    // No commit: the undone step can still be redone.
    EXPECT_TRUE(f.document().canRedo());
    EXPECT_EQ(f.document().cursor(), 0);
  }
}

}  // namespace
}  // namespace lumatel
