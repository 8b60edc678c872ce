// Presses and moves as Qt delivers them: QTest's mouse events and synthetic tablet events sent
// to the canvas reach the tools with their keys, click counts and pen pressure.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QVBoxLayout>

#include "app/canvas/PressRules.h"
#include "app/canvas/tests/CanvasTestSupport.h"
#include "engine/document/LumatelRenderer.h"

namespace lumatel {
namespace {

using Access = CanvasWidgetTestAccess;

// A 400 x 300 canvas showing a 200 x 150 grey picture at 100 %.
struct QtFixture : CanvasFixture {
  DocSessionPtr session;
  QtFixture() {
    canvas->resize(400, 300);
    // Fitting is switched off before the session opens so that the zoom of 1 stands and one
    // document pixel covers one view point.
    DocSessionPtr shown = pictureSession(200, 150, OmbrelColor{0.5, 0.5, 0.5, 1});
    shown->needsFit = false;
    shown->zoom = 1;
    session = open(shown);
    // A hard, opaque brush with no jitter, scatter or texture makes each dab repeatable, leaving
    // pressure as the only thing that changes its size.
    model.updateBrushes([](LumatelModel::Brushes& brushes) {
      BrushSettings& b = brushes.at("brush");
      b.kind = BrushKind::paint;
      b.size = 20;
      b.hardness = 1;
      b.opacity = b.flow = 1;
      b.pressureSize = true;
      b.minSize = 0.2;
      b.sizeJitter = b.opacityJitter = b.scatter = b.texture = 0;
    });
    model.setPrimary(OmbrelColor{1, 0, 0, 1});
  }
  LumatelDocument& document() { return *session->doc(); }
  // The widget's logical pixel over a document point.
  QPoint at(PointF document) const {
    // View points count upwards from the bottom while widget pixels count downwards, hence the
    // flip. With a height of 300 and a scale of 1, a view y of 100.5 gives 199.5 and floors to row
    // 199.
    const PointF view = canvas->viewPoint(document);
    const double s = canvas->interfaceScale();
    return QPoint(static_cast<int>(std::floor(view.x * s)),
                  static_cast<int>(std::floor(canvas->height() - view.y * s)));
  }
  void click(PointF document, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTest::mousePress(canvas.get(), Qt::LeftButton, keys, at(document));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, keys, at(document));
  }
  // What a double click sends: press, release, the double click and its release.
  void doubleClick(PointF document) {
    click(document);
    QTest::mouseDClick(canvas.get(), Qt::LeftButton, Qt::NoModifier, at(document));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, Qt::NoModifier, at(document));
  }
  std::vector<std::string> steps() {
    std::vector<std::string> names;
    // Counting starts at 1 because entry 0 is there before a test does anything; a history with
    // only that entry gives an empty list.
    for (std::size_t i = 1; i < document().history().size(); ++i) {
      names.push_back(document().history()[i].name);
    }
    return names;
  }
};

TEST(CanvasQtInputTest, AltCountsAsOption) {
  QtFixture f;
  RGBABuffer pixels(200, 150);
  setPixel(pixels, 10, 10, {0, 0, 255, 255});
  // The pixels go straight into the layer, so this setup adds no history step.
  f.document().layers().front().pixels = TileSet::from(pixels);
  f.model.setTool(Tool::eyedropper);
  // With Alt the pick lands in the secondary colour and the fixture's red primary must survive.
  // That is checked before the plain click below overwrites it.
  f.click({10.5, 10.5}, Qt::AltModifier);
  EXPECT_EQ(f.model.secondary(), (OmbrelColor{0, 0, 1, 1}));
  EXPECT_EQ(f.model.primary(), (OmbrelColor{1, 0, 0, 1}));
  f.click({10.5, 10.5});
  EXPECT_EQ(f.model.primary(), (OmbrelColor{0, 0, 1, 1}));
}

TEST(CanvasQtInputTest, ADoubleClickClosesThePolygonOnItsSecondPress) {
  QtFixture f;
  f.model.setTool(Tool::polygonLasso);
  f.click({10, 10});
  f.click({100, 10});
  // The first click of the pair adds the third corner and the double click on the same spot closes
  // the shape, without starting a new one.
  f.doubleClick({100, 80});
  EXPECT_TRUE(Access::polyPoints(*f.canvas).empty());
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Polygon Lasso"});
  ASSERT_TRUE(f.document().selection());
  // The triangle's slanted edge runs from (10, 10) to (100, 80) and passes x = 80 at about y = 64,
  // so (80, 20) lies well inside.
  EXPECT_EQ(f.document().selection()->value(80, 20), 255);
}

TEST(CanvasQtInputTest, ADoubleClickInsideTheCropRectangleApplies) {
  QtFixture f;
  f.model.setTool(Tool::crop);
  // The rectangle spans x 20 to 120 and y 20 to 80, which puts the double click at (70, 50) in its
  // middle.
  f.model.setCropRect(RectF(20, 20, 100, 60));
  f.doubleClick({70, 50});
  EXPECT_EQ(f.document().width(), 100);
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Crop"});
}

TEST(CanvasQtInputTest, APensPressureReachesTheFirstStrokePoint) {
  const QPointingDevice stylus(
      "test stylus", 4712, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
  // The brush's size follows the pressure: the pixels its first dab reddens.
  const auto painted = [&](std::optional<double> pressure) {
    // Each call gets a fresh canvas, so no count includes the paint of an earlier one.
    QtFixture f;
    f.model.setTool(Tool::brush);
    // Pen and mouse share this whole-pixel position, so their dabs can be compared pixel for
    // pixel.
    const QPointF position = f.at({100, 75});
    if (pressure) {
      QTabletEvent press(QEvent::TabletPress, &stylus, position, position, *pressure, 0, 0, 0, 0, 0,
                         Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
      QApplication::sendEvent(f.canvas.get(), &press);
      // Qt follows an ignored tablet press with a synthesized mouse press, which would lose the
      // pen's pressure.
      EXPECT_TRUE(press.isAccepted());
    } else {
      QTest::mousePress(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, position.toPoint());
    }
    // No release is sent: the stroke is still under way and holds just its first dab when the
    // pixels are counted.
    EXPECT_TRUE(std::holds_alternative<drag::Paint>(Access::drag(*f.canvas)));
    int count = 0;
    // The 40 x 40 window is centred on the press and leaves room around a dab of size 20.
    // Untouched grey has a green value of 128 and fails the strict comparison; red has 0 and
    // counts.
    for (int y = 55; y < 95; ++y) {
      for (int x = 80; x < 120; ++x) count += LumatelRenderer::pixel(f.document(), x, y)[1] < 128;
    }
    return count;
  };
  const int light = painted(0.25), full = painted(1.0), mouse = painted(std::nullopt);
  EXPECT_GT(light, 0);
  // Area goes with the square of the diameter: a dab half as wide covers about a quarter of the
  // pixels.
  EXPECT_LT(light, full / 2);
  EXPECT_EQ(full, mouse);
}

TEST(CanvasQtInputTest, TheFirstDabRendersRightAfterThePress) {
  QtFixture f;
  f.model.setTool(Tool::brush);
  const QImage before = renderOf(*f.canvas);
  const QPoint middle = f.at({100.5, 75.5});
  ASSERT_EQ(before.pixel(middle), qRgb(128, 128, 128));
  QTest::mousePress(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, middle);
  // No event loop runs between press and render, so the dab has to be in the picture as soon as
  // the press handler returns.
  EXPECT_EQ(renderOf(*f.canvas).pixel(middle), qRgb(255, 0, 0));
}

TEST(CanvasQtInputTest, APressTakesTheKeyboardFocus) {
  QtFixture f;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit;
  layout->addWidget(field);
  f.canvas->setParent(&window);
  layout->addWidget(f.canvas.get());
  window.resize(420, 360);
  window.show();
  window.activateWindow();
  // A widget has keyboard focus only while its window is active, so the checks below depend on
  // this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The field takes the focus first, so the press has to move it to the canvas.
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  f.model.setTool(Tool::marquee);
  QTest::mousePress(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  EXPECT_TRUE(f.canvas->hasFocus());
  QTest::mouseRelease(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  // The window is declared after the fixture and destroyed before it, and a QWidget deletes its
  // children. Detaching the canvas leaves its deletion to the fixture.
  f.canvas->setParent(nullptr);
}

TEST(CanvasQtInputTest, MovesWithoutAButtonAndPenHoverMoveTheRingAndLeavingHidesIt) {
  const QPointingDevice stylus(
      "test stylus", 4713, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
  QtFixture f;
  f.model.setTool(Tool::brush);
  QMouseEvent move(QEvent::MouseMove, QPointF(f.at({12.5, 34.5})), QPointF(f.at({12.5, 34.5})),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(f.canvas.get(), &move);
  EXPECT_EQ(f.model.cursorInfo(), "x 12  y 34");
  EXPECT_FALSE(Access::cursorRing(*f.canvas).path.isEmpty());
  // Leaving must empty the ring before the pen hovers, or the ring left by the mouse would satisfy
  // the pen's check.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(f.canvas.get(), &leave);
  EXPECT_TRUE(Access::cursorRing(*f.canvas).path.isEmpty());
  const QPointF hover = f.at({50.5, 60.5});
  // Zero pressure and no buttons make this a hover, which moves the ring but must not begin a
  // stroke.
  QTabletEvent pen(QEvent::TabletMove, &stylus, hover, hover, 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                   Qt::NoButton, Qt::NoButton);
  QApplication::sendEvent(f.canvas.get(), &pen);
  EXPECT_FALSE(Access::cursorRing(*f.canvas).path.isEmpty());
  EXPECT_EQ(f.model.cursorInfo(), "x 50  y 60");
  EXPECT_TRUE(std::holds_alternative<drag::None>(Access::drag(*f.canvas)));
}

TEST(CanvasQtInputTest, StrokePointsTakeAPensPressureAndTiltAndAMousesFullPressure) {
  struct Case {
    bool tablet;
    double pressure, tiltX, tiltY;
    StrokePoint expected;
  };
  // The mouse row carries pressure and tilt that must be ignored, giving 1, 0 and 0. Pen pressure
  // is held to 0 ... 1, so 1.5 becomes 1 and -1 becomes 0. NaN compares false with everything and
  // can slip through a plain clamp, so its result of 0 has a row of its own.
  for (const Case& c : {Case{false, 0.3, 0.5, 0.5, StrokePoint(3, 4, 1, 0, 0, 7)},
                        Case{true, 0.3, 0.5, -0.25, StrokePoint(3, 4, 0.3, 0.5, -0.25, 7)},
                        Case{true, 1.5, 0, 0, StrokePoint(3, 4, 1, 0, 0, 7)},
                        Case{true, -1, 0, 0, StrokePoint(3, 4, 0, 0, 0, 7)},
                        Case{true, NAN, 0, 0, StrokePoint(3, 4, 0, 0, 0, 7)}}) {
    PointerEvent event;
    event.isTablet = c.tablet;
    event.pressure = c.pressure;
    event.tiltX = c.tiltX;
    event.tiltY = c.tiltY;
    event.timestamp = 7;
    EXPECT_EQ(PressRules::strokePoint(event, {3, 4}), c.expected) << c.pressure;
  }
}

}  // namespace
}  // namespace lumatel
