// The overlay as data: the shape layers updateOverlay() builds from the drag, the tool and the
// model, read as the outlines of their subpaths; the handle lists, the ring and the pointer's
// position text; and the marching ants' march, read from renders.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainterPath>
#include <QTest>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/canvas/OverlayGeometry.h"
#include "app/canvas/tests/CanvasTestSupport.h"
#include "engine/document/VectorRender.h"
#include "engine/paint/Selection.h"
#include "engine/tools/TransformSession.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {
namespace {

using Access = CanvasWidgetTestAccess;
namespace og = OverlayGeometry;

// One subpath of a path: the box of its points (a circle's is its square), whether it curves,
// whether it is closed and how many points it has.
struct Subpath {
  // Spans all path elements of the subpath, including the control points of curves, so for a
  // general curve it can be larger than the drawn outline.
  QRectF box;
  bool curved = false;
  bool closed = false;
  // Counts path elements: one for the move, one for a line and three for a cubic curve. A move
  // followed by a single curve is therefore 4.
  int points = 0;
};

// Walks the elements once and starts a new subpath at every move. The running box and the start
// and last points belong to the subpath at the back of the list, and finish() writes them into it
// before the next one begins.
std::vector<Subpath> subpathsOf(const QPainterPath& path) {
  std::vector<Subpath> out;
  QPointF start;
  QPointF last;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const auto finish = [&] {
    if (out.empty()) return;
    out.back().box = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    // Coming back to the start counts as closed only with more than two points, so a degenerate
    // line from a point to itself does not.
    out.back().closed = out.back().points > 2 && last == start;
  };
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      finish();
      out.push_back({});
      start = QPointF(e.x, e.y);
      x0 = x1 = e.x;
      y0 = y1 = e.y;
    }
    // There is an entry at the back by now, because a QPainterPath begins with a move. isCurveTo()
    // is true for the first of a curve's three elements; the other two are plain data elements and
    // simply widen the box.
    if (e.isCurveTo()) out.back().curved = true;
    x0 = std::min(x0, e.x);
    y0 = std::min(y0, e.y);
    x1 = std::max(x1, e.x);
    y1 = std::max(y1, e.y);
    last = QPointF(e.x, e.y);
    ++out.back().points;
  }
  // No move follows the last subpath, so it has to be completed here.
  finish();
  return out;
}

// The box of a circle.
QRectF circle(PointF centre, double radius) {
  return QRectF(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius);
}
QRectF line(PointF a, PointF b) {
  // Normalised because the end may lie left of or above the start, while the boxes from
  // subpathsOf() have no negative sizes.
  return QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized();
}

// Compares subpath by subpath, so the expected boxes must be listed in the order they are drawn.
// The ASSERT leaves this helper but not the calling test, which goes on with its next check.
void expectBoxes(const QPainterPath& path, const std::vector<QRectF>& boxes) {
  const std::vector<Subpath> parts = subpathsOf(path);
  ASSERT_EQ(parts.size(), boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_NEAR(parts[i].box.left(), boxes[i].left(), 1e-9) << "subpath " << i;
    EXPECT_NEAR(parts[i].box.top(), boxes[i].top(), 1e-9) << "subpath " << i;
    EXPECT_NEAR(parts[i].box.right(), boxes[i].right(), 1e-9) << "subpath " << i;
    EXPECT_NEAR(parts[i].box.bottom(), boxes[i].bottom(), 1e-9) << "subpath " << i;
  }
}

// A 400 x 300 canvas showing a 200 x 100 picture at the zoom.
struct OverlayFixture : CanvasFixture {
  DocSessionPtr session;
  // needsFit is cleared and the zoom set before open(), so the canvas keeps the given zoom, on
  // which the expected line widths and handle sizes depend.
  explicit OverlayFixture(double zoom = 1) {
    canvas->resize(400, 300);
    DocSessionPtr shown = pictureSession(200, 100, OmbrelColor{0.5, 0.5, 0.5, 1});
    shown->needsFit = false;
    shown->zoom = zoom;
    session = open(shown);
  }
  LumatelDocument& document() { return *session->doc(); }
  // Builds a transform over the first layer with the selection as it is at that moment. It does
  // not open it: the caller hands it to the model, or just asks for its handle points.
  std::shared_ptr<TransformSession> transformOf(IRect source, TransformMode mode) {
    const LumatelLayer& layer = document().layers().front();
    auto transform =
        TransformSession::lift(layer.id, false, *layer.pixels, source, document().selection());
    transform->setMode(mode);
    return transform;
  }
  // Replaces the selection without a commit, so it adds no undo step.
  void selectRect(RectF rect) {
    document().setSelection(Selection::make(Path::rect(rect), SelectionOp::replace, nullptr,
                                            document().width(), document().height(), false));
  }
  const CanvasWidget::ShapeLayer& preview() { return Access::preview(*canvas); }
  const CanvasWidget::ShapeLayer& handles() { return Access::handles(*canvas); }
  const CanvasWidget::ShapeLayer& dim() { return Access::dim(*canvas); }
};

// What each state draws into the preview (P), the handles (Q) and the dimming, as boxes.
struct OverlayCase {
  std::string name;
  double zoom;
  // Brings canvas and model into the state to be drawn. It runs on a fresh fixture, just before
  // updateOverlay().
  std::function<void(OverlayFixture&)> set;
  std::vector<QRectF> preview;
  std::vector<QRectF> handles;
  std::vector<QRectF> dim;
};

// Writes the drag straight into the canvas, without mouse events. Nothing is redrawn by this, so
// the test has to call updateOverlay() itself.
void dragFrom(OverlayFixture& f, Drag drag, PointF start, PointF now) {
  Access::drag(*f.canvas) = std::move(drag);
  Access::dragStart(*f.canvas) = start;
  Access::dragNow(*f.canvas) = now;
}

TEST(CanvasOverlayTest, EachStateDrawsItsOutlines) {
  // The boxes are in picture coordinates, and sizes meant for the screen are divided by the zoom:
  // a handle of radius 5 becomes 2.5 at zoom 2. The crop's thirds lie at 10 + 300 / 3 = 110 and 20
  // + 150 / 3 = 70, a vertical line before a horizontal one. The dimming is a huge rectangle,
  // 100000 beyond the 200 x 100 picture on every side, followed by the crop rectangle as its
  // second subpath.
  const std::vector<OverlayCase> cases = {
      {"resting", 1, [](OverlayFixture&) {}, {}, {}, {}},
      {"marquee from any corner",
       1,
       [](OverlayFixture& f) {
         // The drag runs left and down the y axis, from (50, 40) to (10, 90), so the preview must
         // order the corners itself: left 10, top 40, 40 wide and 50 high.
         dragFrom(f, drag::Marquee{}, {50, 40}, {10, 90});
       },
       {QRectF(10, 40, 40, 50)},
       {},
       {}},
      {"lasso, open",
       1,
       [](OverlayFixture& f) {
         dragFrom(f, drag::Lasso{}, {5, 5}, {30, 8});
         // The outline comes from the collected points and not from the start and end of the drag.
         // Its box reaches down to 30 because of the middle point.
         Access::lassoPoints(*f.canvas) = {{5, 5}, {20, 30}, {30, 8}};
       },
       {QRectF(5, 5, 25, 25)},
       {},
       {}},
      {"gradient with its start circle at zoom 2",
       2,
       [](OverlayFixture& f) {
         dragFrom(f, drag::Gradient{}, {10, 10}, {50, 30});
       },
       {line({10, 10}, {50, 30}), circle({10, 10}, 2.5)},
       {},
       {}},
      {"quick-select dabs of the quick size, unscaled",
       4,
       [](OverlayFixture& f) {
         // The quick size is a diameter in picture pixels: 20 gives circles of radius 10 even at
         // zoom 4, unlike the handles, which shrink as the zoom grows.
         f.model.setQuickSize(20);
         dragFrom(f, drag::Quick{}, {30, 30}, {30, 30});
         Access::quickPoints(*f.canvas) = {{30, 30}, {60, 40}};
       },
       {circle({30, 30}, 10), circle({60, 40}, 10)},
       {},
       {}},
      {"polygon corners and the band to the pointer",
       1,
       [](OverlayFixture& f) {
         f.model.setTool(Tool::polygonLasso);
         Access::polyPoints(*f.canvas) = {{10, 10}, {40, 10}};
         // The pointer at (40, 50) stretches the box of the two corners from no height to 30 x 40,
         // which shows that the band is part of the same subpath.
         Access::dragNow(*f.canvas) = {40, 50};
       },
       {QRectF(10, 10, 30, 40)},
       {},
       {}},
      {"the polygon's corners only with its tool",
       1,
       [](OverlayFixture& f) {
         // The tool is left at the model's default, so the stored corners exist but must not be
         // drawn.
         Access::polyPoints(*f.canvas) = {{10, 10}, {40, 10}};
       },
       {},
       {},
       {}},
      {"crop frame, thirds, handles and the dimming",
       2,
       [](OverlayFixture& f) { f.model.setCropRect(RectF(10, 20, 300, 150)); },
       {QRectF(10, 20, 300, 150), line({110, 20}, {110, 170}), line({10, 70}, {310, 70}),
        line({210, 20}, {210, 170}), line({10, 120}, {310, 120})},
       {circle({10, 20}, 2.5), circle({310, 20}, 2.5), circle({310, 170}, 2.5),
        circle({10, 170}, 2.5)},
       {QRectF(-100000, -100000, 200200, 200100), QRectF(10, 20, 300, 150)}},
      {"a crop rectangle of negative size is standardised",
       1,
       [](OverlayFixture& f) { f.model.setCropRect(RectF(60, 50, -40, -30)); },
       {QRectF(20, 20, 40, 30), line({20 + 40.0 / 3, 20}, {20 + 40.0 / 3, 50}),
        line({20, 30}, {60, 30}), line({20 + 80.0 / 3, 20}, {20 + 80.0 / 3, 50}),
        line({20, 40}, {60, 40})},
       {circle({20, 20}, 5), circle({60, 20}, 5), circle({60, 50}, 5), circle({20, 50}, 5)},
       {QRectF(-100000, -100000, 200200, 200100), QRectF(20, 20, 40, 30)}},
      {"a free transform's frame and eight handles",
       1,
       [](OverlayFixture& f) {
         // The handles go round the frame from (0, 0), with a corner and an edge's middle in turn.
         f.model.setTransform(f.transformOf({0, 0, 100, 50}, TransformMode::free));
       },
       {QRectF(0, 0, 100, 50)},
       {circle({0, 0}, 5), circle({50, 0}, 5), circle({100, 0}, 5), circle({100, 25}, 5),
        circle({100, 50}, 5), circle({50, 50}, 5), circle({0, 50}, 5), circle({0, 25}, 5)},
       {}},
      {"a clone source with the clone stamp at zoom 2",
       2,
       [](OverlayFixture& f) {
         // The circle has radius 7 on screen and the cross arms reach 1.8 times as far, 12.6. At
         // zoom 2 that makes 3.5 and 6.3 in the picture.
         f.model.setTool(Tool::clone);
         f.model.setCloneSource(PointF{50, 40});
       },
       {circle({50, 40}, 3.5), line({50 - 6.3, 40}, {50 + 6.3, 40}),
        line({50, 40 - 6.3}, {50, 40 + 6.3})},
       {},
       {}},
      {"and with the healing brush",
       1,
       [](OverlayFixture& f) {
         f.model.setTool(Tool::heal);
         f.model.setCloneSource(PointF{50, 40});
       },
       {circle({50, 40}, 7), line({37.4, 40}, {62.6, 40}), line({50, 27.4}, {50, 52.6})},
       {},
       {}},
      {"no clone source with spot healing",
       1,
       [](OverlayFixture& f) {
         // A source is set here too, but spot healing does not use one, so a marker would be
         // misleading.
         f.model.setTool(Tool::spotHeal);
         f.model.setCloneSource(PointF{50, 40});
       },
       {},
       {},
       {}},
      {"the mask-editing frame inside the picture's edges at zoom 4",
       4,
       [](OverlayFixture& f) {
         // The frame appears only for a layer that has a mask, so an empty one on the grid of the
         // layer's pixels is added first. The frame lies 1 / zoom inside the edges: at zoom 4 it
         // starts at 0.25 and is 200 - 0.5 = 199.5 wide.
         f.document().update(f.document().layers().front().id, false, [](LumatelLayer& layer) {
           layer.mask = TileSet(layer.pixels->grid());
         });
         f.model.setEditMask(true);
       },
       {QRectF(0.25, 0.25, 199.5, 99.5)},
       {},
       {}},
      {"no frame for a layer without a mask",
       1,
       [](OverlayFixture& f) { f.model.setEditMask(true); },
       {},
       {},
       {}},
  };
  for (const OverlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayFixture f(c.zoom);
    c.set(f);
    f.canvas->updateOverlay();
    expectBoxes(f.preview().path, c.preview);
    expectBoxes(f.handles().path, c.handles);
    expectBoxes(f.dim().path, c.dim);
    // Lines are 1.2 points wide on screen at any zoom, so the width in picture units is divided by
    // the zoom: 0.3 at zoom 4.
    EXPECT_DOUBLE_EQ(f.preview().lineWidth, 1.2 / c.zoom);
    EXPECT_DOUBLE_EQ(f.handles().lineWidth, 1.2 / c.zoom);
    EXPECT_TRUE(f.preview().dash.empty());
  }
}

TEST(CanvasOverlayTest, TheEllipseToolPreviewsTheEllipseInTheDraggedRectangle) {
  OverlayFixture f;
  // The drag is the same Marquee as for the rectangle. It is the tool that decides which outline
  // is previewed.
  f.model.setTool(Tool::ellipse);
  dragFrom(f, drag::Marquee{}, {50, 40}, {10, 90});
  f.canvas->updateOverlay();
  const std::vector<Subpath> parts = subpathsOf(f.preview().path);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_TRUE(parts[0].curved);
  EXPECT_EQ(parts[0].box, QRectF(10, 40, 40, 50));
  EXPECT_FALSE(subpathsOf(f.preview().path).empty());
}

TEST(CanvasOverlayTest, AShapeIsPreviewedFromTheModelsSpecInTheDraggedFrame) {
  struct Case {
    ShapeKind kind;
    // Width and height may be negative for a line: from (50, 40) to (10, 90) it is -40 by 50.
    // Sorting the corners would flip the line onto the other diagonal.
    double x, y, w, h;  // the frame the preview is built from
  };
  // A line keeps its direction; every other kind takes the rectangle between the points.
  for (const Case c :
       {Case{ShapeKind::line, 50, 40, -40, 50}, Case{ShapeKind::rectangle, 10, 40, 40, 50},
        Case{ShapeKind::polygon, 10, 40, 40, 50}}) {
    OverlayFixture f;
    f.model.updateShapeSpec([&](ShapeSpec& spec) {
      spec.kind = c.kind;
      spec.sides = 6;
    });
    dragFrom(f, drag::Shape{}, {50, 40}, {10, 90});
    f.canvas->updateOverlay();
    // Starts from the model's spec, so kind, sides and the other settings are those the canvas
    // used, and only the frame is filled in here.
    ShapeSpec expected = f.model.shapeSpec();
    expected.x = c.x;
    expected.y = c.y;
    expected.w = c.w;
    expected.h = c.h;
    const Path path = VectorRender::path(expected);
    const QPainterPath& shape = toQPainterPath(path);
    const QPainterPath& shown = f.preview().path;
    // An ASSERT, because the loop below indexes both paths by the same count.
    ASSERT_EQ(shown.elementCount(), shape.elementCount()) << static_cast<int>(c.kind);
    for (int i = 0; i < shape.elementCount(); ++i) {
      EXPECT_EQ(QPointF(shown.elementAt(i)), QPointF(shape.elementAt(i))) << i;
      EXPECT_EQ(shown.elementAt(i).type, shape.elementAt(i).type) << i;
    }
  }
}

// Perspective shows its four corners without the edge handles of a free transform, and warp shows
// the 16 points of its net, so the number of handles follows the mode.
TEST(CanvasOverlayTest, PerspectiveAndWarpTransformsShowTheirOwnHandles) {
  OverlayFixture f;
  auto perspective = f.transformOf({0, 0, 90, 60}, TransformMode::perspective);
  perspective->setCorners({PointF{5, 5}, PointF{95, 0}, PointF{90, 70}, PointF{0, 60}});
  EXPECT_EQ(og::transformHandlePoints(*perspective),
            (std::vector<PointF>{{5, 5}, {95, 0}, {90, 70}, {0, 60}}));
  f.model.setTransform(perspective);
  f.canvas->updateOverlay();
  EXPECT_EQ(subpathsOf(f.handles().path).size(), 4u);
  EXPECT_EQ(subpathsOf(f.preview().path).size(), 1u);

  auto warp = f.transformOf({0, 0, 90, 60}, TransformMode::warp);
  const std::vector<PointF> points = og::transformHandlePoints(*warp);
  ASSERT_EQ(points.size(), 16u);
  // Index 5 is the second point of the second row. In a 90 x 60 frame divided into thirds that is
  // (90 / 3, 60 / 3) = (30, 20).
  EXPECT_EQ(points[5], (PointF{30, 20}));  // the net at thirds, row by row
  f.model.setTransform(warp);
  f.canvas->updateOverlay();
  EXPECT_EQ(subpathsOf(f.handles().path).size(), 16u);
  // The frame, then four rows and four columns of the mesh.
  const std::vector<Subpath> parts = subpathsOf(f.preview().path);
  ASSERT_EQ(parts.size(), 9u);
  // Part 0 is the frame, 1 to 4 are the rows and 5 to 8 the columns. The first row runs along y =
  // 0 and has no height, the first column along x = 0 and has no width. Four points in each are
  // one move and one cubic curve.
  EXPECT_EQ(parts[1].box, QRectF(0, 0, 90, 0));
  EXPECT_EQ(parts[5].box, QRectF(0, 0, 0, 60));
  for (std::size_t i = 1; i < parts.size(); ++i) EXPECT_EQ(parts[i].points, 4);
}

TEST(CanvasOverlayTest, TransformPointsThatAreNotFiniteGetNoHandle) {
  OverlayFixture f;
  auto perspective = f.transformOf({0, 0, 90, 60}, TransformMode::perspective);
  // Two of the four corners have a coordinate that is not finite. They are left out of the drawing
  // and out of hit testing, while the other two keep working.
  perspective->setCorners({PointF{5, 5}, PointF{NAN, 0}, PointF{90, INFINITY}, PointF{0, 60}});
  f.model.setTransform(perspective);
  f.canvas->updateOverlay();
  expectBoxes(f.handles().path, {circle({5, 5}, 5), circle({0, 60}, 5)});
  EXPECT_FALSE(f.canvas->transformHit(*perspective, {90, 0}));
  // The point (0, 58) is 2 away from the corner (0, 60). The answer is 3, its place among all four
  // corners, and not its place among the two handles drawn.
  EXPECT_EQ(f.canvas->transformHit(*perspective, {0, 58}), 3);
}

TEST(CanvasOverlayTest, TheAntsFollowTheSelectionAndHideWhileATransformIsOpen) {
  for (const double zoom : {1.0, 4.0}) {
    OverlayFixture f(zoom);
    f.selectRect(RectF(10, 10, 30, 20));
    f.canvas->updateOverlay();
    // References to the canvas's own layers, so the checks of hidden further down see what later
    // calls to updateOverlay() have done.
    const CanvasWidget::ShapeLayer& white = Access::antsWhite(*f.canvas);
    const CanvasWidget::ShapeLayer& black = Access::antsBlack(*f.canvas);
    EXPECT_FALSE(white.hidden);
    EXPECT_FALSE(black.hidden);
    EXPECT_EQ(white.path, toQPainterPath(f.document().selection()->outline()));
    EXPECT_EQ(black.path, white.path);
    // At zoom 4 a quarter picture pixel wide with dashes of one: 1 and 4 view points.
    EXPECT_DOUBLE_EQ(white.lineWidth, 1 / zoom);
    EXPECT_DOUBLE_EQ(black.lineWidth, 1 / zoom);
    EXPECT_TRUE(white.dash.empty());
    // The black line alone is dashed and lies over the solid white one on the same path, so the
    // white shows through its gaps.
    EXPECT_EQ(black.dash, (std::vector<double>{4 / zoom, 4 / zoom}));

    f.model.setTransform(f.transformOf({0, 0, 50, 50}, TransformMode::free));
    f.canvas->updateOverlay();
    EXPECT_TRUE(white.hidden);
    EXPECT_TRUE(black.hidden);
    f.model.setTransform(nullptr);
    f.canvas->updateOverlay();
    EXPECT_FALSE(white.hidden);
  }
}

TEST(CanvasOverlayTest, WithoutASessionOrAModelTheOverlayKeepsWhatItShowed) {
  OverlayFixture f;
  dragFrom(f, drag::Marquee{}, {0, 0}, {10, 10});
  f.canvas->updateOverlay();
  const QPainterPath shown = f.preview().path;
  ASSERT_FALSE(shown.isEmpty());
  // With no drag left, a rebuilt preview would be empty. That the old path survives shows that
  // updateOverlay() returned without touching it, first for want of a model and then for want of a
  // session.
  Access::drag(*f.canvas) = drag::None{};
  f.canvas->setModel(nullptr);
  f.canvas->updateOverlay();
  EXPECT_EQ(f.preview().path, shown);
  f.canvas->setModel(&f.model);
  f.canvas->clear();
  f.canvas->updateOverlay();
  EXPECT_EQ(f.preview().path, shown);
}

TEST(CanvasOverlayTest, ChangingTheToolDropsThePolygonAndTheRing) {
  OverlayFixture f;
  f.model.setTool(Tool::polygonLasso);
  // Pointer events carry view points, so the picture points are converted first. Two presses set
  // two corners, and the move draws the band that makes the preview non-empty.
  f.canvas->mouseDown(pointerAt(f.canvas->viewPoint({10, 10})));
  f.canvas->mouseDown(pointerAt(f.canvas->viewPoint({50, 10})));
  f.canvas->mouseMoved(pointerAt(f.canvas->viewPoint({50, 50})));
  ASSERT_EQ(Access::polyPoints(*f.canvas).size(), 2u);
  ASSERT_FALSE(f.preview().path.isEmpty());
  f.model.setTool(Tool::brush);
  f.canvas->mouseMoved(pointerAt(f.canvas->viewPoint({50, 50})));
  ASSERT_FALSE(Access::cursorRing(*f.canvas).path.isEmpty());
  // The ring was drawn for the brush at the last move. Changing the tool has to remove it at once,
  // without waiting for another move of the pointer.
  f.model.setTool(Tool::lasso);
  EXPECT_TRUE(Access::polyPoints(*f.canvas).empty());
  EXPECT_TRUE(f.preview().path.isEmpty());
  EXPECT_TRUE(Access::cursorRing(*f.canvas).path.isEmpty());
}

// ---- The ring and the pointer's text ----

TEST(CanvasRingTest, TheRingIsHalfTheToolsSizeOnScreenAndAtLeastTwoPoints) {
  struct Case {
    std::string name;
    Tool tool;
    double zoom;
    std::function<void(LumatelModel&)> set;
    double radius;  // view points; 0: no ring
  };
  // The radius is size x zoom / 2 and at least 2: a brush of 30 at zoom 0.5 gives 7.5, and a brush
  // of 1 would give 0.5 and is raised to 2. With its settings erased a tool falls back to a
  // default size: the eraser's 10 means a size of 20, and dodge's 30 at zoom 2 a size of 30.
  const std::vector<Case> cases = {
      {"a brush of 30 at zoom 0.5", Tool::brush, 0.5,
       [](LumatelModel& m) { m.updateBrushes([](auto& b) { b.at("brush").size = 30; }); }, 7.5},
      {"a brush of 1 at zoom 1", Tool::brush, 1,
       [](LumatelModel& m) { m.updateBrushes([](auto& b) { b.at("brush").size = 1; }); }, 2},
      {"an eraser without settings", Tool::eraser, 1,
       [](LumatelModel& m) { m.updateBrushes([](auto& b) { b.erase("eraser"); }); }, 10},
      {"dodge without settings at zoom 2", Tool::dodge, 2,
       [](LumatelModel& m) { m.updateRetouch([](auto& r) { r.erase("dodge"); }); }, 30},
      {"a clone stamp of 50", Tool::clone, 1,
       [](LumatelModel& m) { m.updateRetouch([](auto& r) { r.at("clone").size = 50; }); }, 25},
      {"red eye's circle", Tool::redEye, 1, [](LumatelModel& m) { m.setRedEyeSize(24); }, 12},
      {"quick select", Tool::quickSelect, 3, [](LumatelModel& m) { m.setQuickSize(10); }, 15},
      {"no ring for the move tool", Tool::move, 1, [](LumatelModel&) {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayFixture f(c.zoom);
    f.model.setTool(c.tool);
    c.set(f.model);
    f.canvas->updateCursorRing(PointF{100, 80});
    const QPainterPath& ring = Access::cursorRing(*f.canvas).path;
    if (c.radius == 0) {
      EXPECT_TRUE(ring.isEmpty());
      continue;
    }
    // In view points, around the pointer, one point wide.
    EXPECT_EQ(ring.controlPointRect(), circle({100, 80}, c.radius));
    // Not divided by the zoom like the other overlay lines, because the ring is kept in view
    // points.
    EXPECT_DOUBLE_EQ(Access::cursorRing(*f.canvas).lineWidth, 1);
  }
}

TEST(CanvasRingTest, TheRingGoesWithThePointerAndWithTheModel) {
  OverlayFixture f;
  f.model.setTool(Tool::brush);
  f.canvas->mouseMoved(pointerAt(PointF{40, 40}));
  EXPECT_FALSE(Access::cursorRing(*f.canvas).path.isEmpty());
  f.canvas->mouseExited();
  EXPECT_TRUE(Access::cursorRing(*f.canvas).path.isEmpty());
  f.canvas->updateCursorRing(PointF{40, 40});
  f.canvas->updateCursorRing(std::nullopt);
  EXPECT_TRUE(Access::cursorRing(*f.canvas).path.isEmpty());
  // Without a model there is no tool or size to take the ring from, so asking for one must leave
  // it empty.
  f.canvas->setModel(nullptr);
  f.canvas->updateCursorRing(PointF{40, 40});
  EXPECT_TRUE(Access::cursorRing(*f.canvas).path.isEmpty());
}

TEST(CanvasCursorInfoTest, TheTextNamesThePixelUnderThePointerInsideThePicture) {
  struct Case {
    PointF point;
    std::optional<std::string> text;
  };
  // Coordinates are rounded down, and the right and bottom limits are excluded: 399.99 is pixel
  // 399 but 400 is outside. Converting -0.01 to an integer before the range check would wrongly
  // give pixel 0, and 1e300 would not fit an integer at all.
  for (const Case& c : {Case{{12.7, 345.2}, "x 12  y 345"}, Case{{0, 0}, "x 0  y 0"},
                        Case{{-0.5, 10}, std::nullopt}, Case{{10, -0.01}, std::nullopt},
                        Case{{400, 10}, std::nullopt}, Case{{399.99, 499.99}, "x 399  y 499"},
                        Case{{NAN, 3}, std::nullopt}, Case{{1e300, 3}, std::nullopt}}) {
    EXPECT_EQ(og::cursorInfoText(c.point, 400, 500), c.text) << c.point.x << ", " << c.point.y;
  }
}

TEST(CanvasCursorInfoTest, MovesWriteItThroughTheModelsOwnSignalAndLeaveItOffThePicture) {
  OverlayFixture f(2);
  Announcements heard(f.model);
  f.canvas->mouseMoved(pointerAt(f.canvas->viewPoint({12.7, 34.2})));
  EXPECT_EQ(f.model.cursorInfo(), "x 12  y 34");
  EXPECT_EQ(heard.cursorInfo, 1);
  // Pointer moves are frequent, so they must not set off the general change signal and everything
  // that listens to it.
  EXPECT_EQ(heard.changed, 0);
  f.canvas->mouseMoved(pointerAt(f.canvas->viewPoint({-0.5, 10})));
  f.canvas->mouseExited();
  // Neither a move off the picture nor the pointer leaving the canvas clears the text; the last
  // pixel stays named.
  EXPECT_EQ(f.model.cursorInfo(), "x 12  y 34");
}

// ---- The marching ants ----

// A picture of 100 x 60 at the zoom in a 300 x 200 canvas with the selection (20, 20, 60, 20);
// renders of the row of device pixels that its top edge covers.
struct AntsFixture : CanvasFixture {
  DocSessionPtr session;
  // The time in seconds that the canvas's ants clock returns. Tests set it through edgeAt(), so
  // the march does not depend on real time.
  double now = 0;
  explicit AntsFixture(double zoom) {
    canvas->resize(300, 200);
    DocSessionPtr shown = pictureSession(100, 60, OmbrelColor{0.5, 0.5, 0.5, 1});
    shown->needsFit = false;
    shown->zoom = zoom;
    session = open(shown);
    session->doc()->setSelection(Selection::make(Path::rect(RectF(20, 20, 60, 20)),
                                                 SelectionOp::replace, nullptr, 100, 60, false));
    // The clock is installed before the first updateOverlay() and reads the member through this,
    // so the fixture must outlive the canvas's use of it.
    canvas->setAntsClock([this] { return now; });
    canvas->updateOverlay();
  }
  // Black (1) or white (0) along the top edge, from its left end.
  std::vector<int> edgeAt(double seconds) {
    now = seconds;
    const QImage image = renderOf(*canvas);
    const PointF left = canvas->viewPoint({20, 20});
    const PointF right = canvas->viewPoint({80, 20});
    // View points count y from the bottom and image rows from the top, so the height minus y gives
    // the row.
    const int y = static_cast<int>(std::floor(canvas->height() - left.y));
    std::vector<int> out;
    // Leaves out two pixels at both ends, where the vertical edges of the selection meet this row.
    for (int x = static_cast<int>(std::lround(left.x)) + 2;
         x < static_cast<int>(std::lround(right.x)) - 2; ++x) {
      const QRgb pixel = image.pixel(x, y);
      // Requires pure black or white. A blended pixel would mean that the line does not cover
      // exactly one row or that it was smoothed.
      EXPECT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255)) << x;
      out.push_back(pixel == qRgb(0, 0, 0) ? 1 : 0);
    }
    return out;
  }
};

// How far the pattern moved along the edge, 0 ... 7 pixels: after[i] == before[i + shift];
// -1 when it did not simply move.
int shiftOf(const std::vector<int>& before, const std::vector<int>& after) {
  // The pattern repeats after 8 pixels, so shifts of 0 to 7 cover every position, and one step
  // backwards shows as 7. Only the part where both rows overlap is compared, so the rows should be
  // longer than 15 to contain a whole period at any shift.
  for (std::size_t shift = 0; shift < 8; ++shift) {
    bool same = true;
    for (std::size_t i = 0; i + shift < before.size(); ++i)
      same = same && after[i] == before[i + shift];
    if (same) return static_cast<int>(shift);
  }
  return -1;
}

TEST(CanvasAntsTest, TheAntsMarchAtOneSpeedOnScreenAtEveryZoomAndNeverJump) {
  for (const double zoom : {0.5, 1.0, 3.0}) {
    SCOPED_TRACE(zoom);
    AntsFixture f(zoom);
    const std::vector<int> start = f.edgeAt(0);
    // The shortest edge is at zoom 0.5: 60 x 0.5 = 30 pixels, less the 4 left out at the ends.
    ASSERT_GT(start.size(), 16u);
    // Four on and four off, whatever the zoom.
    int run = 1;
    while (start[static_cast<std::size_t>(run)] == start[0]) ++run;
    // The row begins somewhere inside a dash, so its first run may be cut short. The second run is
    // complete and has to be exactly 4.
    EXPECT_LE(run, 4);
    std::size_t next = static_cast<std::size_t>(run);
    int second = 0;
    while (next < start.size() && start[next] == start[static_cast<std::size_t>(run)]) {
      ++next;
      ++second;
    }
    EXPECT_EQ(second, 4);
    // 8 points in 0.6 s: one point every 0.075 s, and the pattern as it began after 0.6 s.
    // The edge may run either way along its subpath: one point forwards or back.
    const int step = shiftOf(start, f.edgeAt(0.075));
    EXPECT_TRUE(step == 1 || step == 7) << step;
    // Half a period moves the pattern by 4, which is the same in both directions.
    EXPECT_EQ(shiftOf(start, f.edgeAt(0.3)), 4);
    // After 0.525 s seven steps are done. Marching one way gives 7 x 1 = 7, the other way 7 x 7 =
    // 49, which is 1 modulo 8.
    EXPECT_EQ(shiftOf(start, f.edgeAt(0.6 - 0.075)), 7 * step % 8);
    EXPECT_EQ(f.edgeAt(0.6), start);
    EXPECT_EQ(f.edgeAt(6.0), start);
  }
}

// The phase is the time modulo 0.6, scaled to 8 points: 0.75 leaves 0.15 and gives 2. A negative
// time wraps upwards, so -0.15 counts as 0.45 and gives 6. The result stays below 8 just before
// the wrap, and a time that is not finite gives 0.
TEST(CanvasAntsTest, ThePhaseRunsOverEightPointsInSixTenthsOfASecond) {
  EXPECT_DOUBLE_EQ(og::antsPhase(0), 0);
  EXPECT_NEAR(og::antsPhase(0.3), 4, 1e-9);
  EXPECT_NEAR(og::antsPhase(0.6 + 0.15), 2, 1e-9);
  EXPECT_LT(og::antsPhase(0.6 - 1e-12), 8);
  EXPECT_NEAR(og::antsPhase(-0.15), 6, 1e-9);
  EXPECT_DOUBLE_EQ(og::antsPhase(NAN), 0);
  EXPECT_DOUBLE_EQ(og::antsPhase(INFINITY), 0);
}

TEST(CanvasAntsTest, TheTimerRunsOnlyWhileAntsShowInAVisibleCanvas) {
  AntsFixture f(1);
  EXPECT_FALSE(f.canvas->antsMarching());  // not shown yet
  f.canvas->show();
  EXPECT_TRUE(f.canvas->antsMarching());
  // About 30 frames a second, with 2 ms allowed for rounding the interval to whole milliseconds.
  EXPECT_NEAR(Access::antsInterval(*f.canvas), 1000.0 / 30, 2);
  f.canvas->hide();
  EXPECT_FALSE(f.canvas->antsMarching());
  f.canvas->show();
  // Changing the selection on the document does not stop the timer by itself here; the check comes
  // after updateOverlay(), which looks at the selection again.
  f.session->doc()->setSelection(nullptr);
  f.canvas->updateOverlay();
  EXPECT_FALSE(f.canvas->antsMarching());
  f.session->doc()->setSelection(Selection::all(100, 60));
  f.canvas->updateOverlay();
  EXPECT_TRUE(f.canvas->antsMarching());
  f.model.setTransform(TransformSession::lift(f.session->doc()->layers().front().id, false,
                                              *f.session->doc()->layers().front().pixels,
                                              {0, 0, 10, 10}, nullptr));
  f.canvas->updateOverlay();
  EXPECT_FALSE(f.canvas->antsMarching());
  f.model.setTransform(nullptr);
  f.canvas->updateOverlay();
  f.canvas->clear();
  EXPECT_FALSE(f.canvas->antsMarching());
}

// Paints the canvas receives, by their areas.
struct PaintAreas : QObject {
  std::vector<QRect> areas;
  // Returns false so that the canvas still receives the event and paints; the filter just records
  // the area.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      areas.push_back(static_cast<QPaintEvent*>(event)->rect());
    }
    return false;
  }
};

TEST(CanvasAntsTest, EachFrameRepaintsTheAntsBoundsAlone) {
  AntsFixture f(1);
  f.canvas->show();
  // Lets the first paint of the whole canvas happen before the filter is installed. Recorded, it
  // would fail the check on the areas.
  QCoreApplication::processEvents();
  PaintAreas paints;
  f.canvas->installEventFilter(&paints);
  // A few frames; a busy machine may take longer for them.
  EXPECT_TRUE(QTest::qWaitFor([&] { return paints.areas.size() >= 3; }, 3000));
  f.canvas->removeEventFilter(&paints);
  ASSERT_FALSE(paints.areas.empty());
  // The selection (20, 20, 60, 20) at 100 %, its line and a margin around it.
  const PointF corner = f.canvas->viewPoint({20, 20});
  // At 100 % the selection is 60 x 20. With 6 points on all sides that makes 72 x 32, and y is
  // turned from bottom-up to top-down as in edgeAt(). The clock stands still in this test, so the
  // repaints come from the timer and not from a changed phase.
  const QRect ants(static_cast<int>(corner.x) - 6,
                   f.canvas->height() - static_cast<int>(corner.y) - 6, 72, 32);
  for (const QRect& area : paints.areas)
    EXPECT_TRUE(ants.contains(area))
        << area.x() << ", " << area.y() << " " << area.width() << " x " << area.height();
}

// Ten thousand separate squares: every run shows, and a frame after the first draws from the
// blocks rasterised once.
TEST(CanvasAntsTest, AnOutlineOfManyRunsIsDrawnWhole) {
  CanvasFixture f;
  f.canvas->resize(420, 420);
  DocSessionPtr session = pictureSession(400, 400, OmbrelColor{0.5, 0.5, 0.5, 1});
  session->needsFit = false;
  session->zoom = 1;
  f.open(session);
  CoverageMask mask(400, 400);
  // Squares of 2 x 2 start at 1, 5, ... 397 in both directions, which makes 100 x 100 of them. The
  // last reaches pixel 398 and so stays inside the mask.
  for (int y = 1; y < 400; y += 4) {
    for (int x = 1; x < 400; x += 4) {
      mask.row(y)[x] = 255;
      mask.row(y)[x + 1] = 255;
      mask.row(y + 1)[x] = 255;
      mask.row(y + 1)[x + 1] = 255;
    }
  }
  session->doc()->setSelection(
      Selection::fromMask({mask.data(), mask.data() + 400 * 400}, 400, 400));
  // A fixed time keeps the phase the same, without which the two renders compared at the end could
  // differ by the march.
  f.canvas->setAntsClock([] { return 0.0; });
  f.canvas->updateOverlay();
  const QImage image = renderOf(*f.canvas);
  const PointF corner = f.canvas->viewPoint({0, 0});
  const int ox = static_cast<int>(std::lround(corner.x));
  // The picture's top edge in image rows, so that (ox + x, oy + y) is the picture pixel (x, y) at
  // zoom 1.
  const int oy = static_cast<int>(std::lround(f.canvas->height() - corner.y));
  // Each square's border pixels are ants (black or white), the pixel between squares is not.
  int missing = 0;
  for (int y = 1; y < 397; y += 4) {
    for (int x = 1; x < 397; x += 4) {
      // In a square of 2 x 2 all pixels touch the border, so its first pixel must be covered by
      // the line.
      const QRgb edge = image.pixel(ox + x, oy + y);
      if (edge != qRgb(0, 0, 0) && edge != qRgb(255, 255, 255)) ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
  // Between the squares.
  EXPECT_EQ(image.pixel(ox + 4 + 4 * 50, oy + 4 + 4 * 50), image.pixel(ox, oy));
  EXPECT_NE(image.pixel(ox, oy), qRgb(0, 0, 0));
  EXPECT_NE(image.pixel(ox, oy), qRgb(255, 255, 255));
  // The second render goes through the blocks already rasterised and must match the first pixel
  // for pixel.
  EXPECT_EQ(renderOf(*f.canvas), image);
}

}  // namespace
}  // namespace lumatel
