// The curves editor in a 300 x 240 view, worked with the mouse: a press adds or grabs, every
// move writes, a point dragged well outside goes while three remain, x keeps 0.01 from the
// neighbours; and the curve's colour by channel.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "app/kit/Look.h"
#include "app/panels/CurvesEditor.h"
#include "testsupport/RenderWidget.h"

namespace lumatel {
namespace {

using Points = std::vector<CurvePoint>;

// The editor owns no points of its own here: its binding reads them from this struct and stores
// through a setter that counts the writes. Both lambdas capture this, so a fixture must stay where
// it was built, neither moved nor copied. The editor is declared last and so is destroyed first,
// while the points it reads still exist.
struct CurvesFixture {
  Points points;
  int writes = 0;
  std::unique_ptr<CurvesEditor> editor;

  explicit CurvesFixture(Points start, int channel = 0) : points(std::move(start)) {
    editor = std::make_unique<CurvesEditor>(Binding<Points>{[this] { return points; },
                                                            [this](const Points& value) {
                                                              points = value;
                                                              ++writes;
                                                            }},
                                            nullptr, channel);
    editor->resize(300, 240);
    editor->show();
  }

  // Positions are in the view's own pixels with y running down, so the curve point (x, y) lies at
  // (300x, 240(1 - y)).
  void press(QPoint at) { QTest::mousePress(editor.get(), Qt::LeftButton, Qt::NoModifier, at); }
  // A move with the button held; the press's implicit grab delivers it also outside the view.
  void move(QPointF at) {
    // A move is caused by no button, hence NoButton first; the held left button is told only by
    // the buttons argument after it. sendEvent delivers at once, so the write has happened when
    // this returns.
    QMouseEvent event(QEvent::MouseMove, at, editor->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(editor.get(), &event);
  }
  void release(QPoint at) { QTest::mouseRelease(editor.get(), Qt::LeftButton, Qt::NoModifier, at); }
};

// The size is asserted first because the loop indexes both lists. A failed assertion leaves only
// this helper, and the calling test goes on.
void expectPoints(const Points& got, const Points& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << "point " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << "point " << i;
  }
}

const Points kLine{{0, 0}, {1, 1}};
const Points kThree{{0, 0}, {0.5, 0.5}, {1, 1}};

// Each row is one gesture: a press, its moves and a release at the last position. The press at
// (150, 60) gives x = 150/300 = 0.5 and y = 1 - 60/240 = 0.75. In the removal rows 265 is 25 below
// the bottom edge at 240.
TEST(CurvesEditorTest, DragsShapeTheCurveAsTheGestureSays) {
  const struct {
    const char* name;
    Points start;
    QPoint press;
    std::vector<QPointF> moves;
    Points expected;
  } cases[] = {
      {"a click adds a point in order", kLine, {150, 60}, {}, {{0, 0}, {0.5, 0.75}, {1, 1}}},
      {"a press 6 pt from a handle grabs it and moves it to the pointer",
       kThree,
       {156, 120},
       {},
       {{0, 0}, {0.52, 0.5}, {1, 1}}},
      {"the middle of three dragged 25 pt below goes", kThree, {150, 120}, {{150, 265}}, kLine},
      {"the drag goes on as a new press, removing again while outside",
       kThree,
       {150, 120},
       {{150, 265}, {150, 270}},
       kLine},
      {"the last of two dragged off stays, clamped", kLine, {300, 0}, {{350, -40}}, kLine},
      {"the first of two dragged off stays, clamped", kLine, {0, 240}, {{-40, 300}}, kLine},
      {"the first point stops 0.01 short of the second",
       kThree,
       {0, 240},
       {{250, 240}},
       {{0.49, 0}, {0.5, 0.5}, {1, 1}}},
      {"the first point stops at 0 on the left", kThree, {3, 240}, {{-15, 240}}, kThree},
      {"the last point stops 0.01 past the one before",
       kThree,
       {300, 0},
       {{60, 0}},
       {{0, 0}, {0.5, 0.5}, {0.51, 1}}},
      {"a click on a point's x far from it is pushed past it",
       kThree,
       {150, 30},
       {},
       {{0, 0}, {0.5, 0.5}, {0.51, 0.875}, {1, 1}}},
      {"the grabbed point is the first within reach, not the nearest",
       {{0, 0}, {0.5, 0.5}, {0.52, 0.5}, {1, 1}},
       {157, 120},
       {{157, 100}},
       {{0, 0}, {0.51, 100.0 / 240 * -1 + 1}, {0.52, 0.5}, {1, 1}}},
      {"points outside 0...1 stay until dragged",
       {{-0.2, 0.1}, {0.5, 0.5}, {1.3, 1}},
       {150, 120},
       {{150, 60}},
       {{-0.2, 0.1}, {0.5, 0.75}, {1.3, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CurvesFixture f(c.start);
    f.press(c.press);
    for (const QPointF& at : c.moves) f.move(at);
    f.release(c.moves.empty() ? c.press : c.moves.back().toPoint());
    expectPoints(f.points, c.expected);
    // The press writes once and each move once more, while the release writes nothing. The row
    // with two moves outside therefore counts three writes, even though the second leaves the same
    // two points.
    EXPECT_EQ(f.writes, 1 + static_cast<int>(c.moves.size()));
    EXPECT_FALSE(f.editor->dragging().has_value());
  }
}

// The press takes hold of the last of three points, index 2. Once the list has two points that
// index is past its end, so the next move must not use it.
TEST(CurvesEditorTest, AListChangedUnderTheDragIsWrittenBackUnchanged) {
  CurvesFixture f(kThree);
  f.press({300, 0});
  ASSERT_EQ(f.editor->dragging(), 2u);
  // Assigned directly and not through the binding, so this change is not counted among the writes.
  f.points = kLine;  // another writer shortened the curve
  f.move({200, 50});
  expectPoints(f.points, kLine);
  // One write for the press and one for the move, which stores the shortened list as it found it.
  EXPECT_EQ(f.writes, 2);
}

TEST(CurvesEditorTest, TheCurveIsDrawnInTheChannelsColour) {
  const QColor red(255, 59, 48);
  for (const int channel : {0, 1}) {
    CurvesFixture f(kLine, channel);
    const QImage image = f.editor->grab().toImage();
    // A point of the straight line away from the grid and the handles.
    const QColor at = image.pixelColor(100, 160);
    const QColor accent = Look::current().accent.color();
    const QColor expected = channel == 1 ? red : accent;
    const QColor other = channel == 1 ? accent : red;
    // Sum of the differences in red, green and blue. A drawn line may blend with what lies under
    // it, so the test asks which colour is nearer and not for an exact match.
    const auto distance = [&at](const QColor& c) {
      return std::abs(at.red() - c.red()) + std::abs(at.green() - c.green()) +
             std::abs(at.blue() - c.blue());
    };
    EXPECT_LT(distance(expected), distance(other)) << channel;
    // Without this check a pixel that missed the curve and hit the background could still pass the
    // comparison above.
    EXPECT_LT(distance(expected), distance(Look::current().well.color())) << channel;
  }
  // A view without area has no width or height to scale by; drawing it must still come through.
  CurvesFixture empty(kLine);
  empty.editor->resize(0, 0);
  EXPECT_TRUE(empty.editor->grab().isNull() || empty.editor->grab().size().isEmpty());
}

TEST(CurvesEditorTest, GraphPointsAreClampedAndNaNIsZero) {
  const QSizeF size(300, 240);
  const CurvePoint inside = CurvesEditor::graphPoint({150, 60}, size);
  EXPECT_DOUBLE_EQ(inside.x, 0.5);
  EXPECT_DOUBLE_EQ(inside.y, 0.75);
  // Here x = -50/300 is below 0 and y = 1 - 500/240 is about -1.08, so both are held at 0.
  const CurvePoint outside = CurvesEditor::graphPoint({-50, 500}, size);
  EXPECT_EQ(outside, CurvePoint(0, 0));
  // NaN is not equal even to itself, so this comparison holds only if both coordinates were really
  // replaced by 0.
  const CurvePoint nan = CurvesEditor::graphPoint({NAN, NAN}, size);
  EXPECT_EQ(nan, CurvePoint(0, 0));
}

}  // namespace
}  // namespace lumatel
