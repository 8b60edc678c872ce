// Drags as Qt delivers them: QTest's presses, moves with the button held and releases on a
// canvas that is never shown drive the brush, the rectangle select, the move and the shape
// tools to their steps; pen moves drag too; and a drag whose release never comes, because a
// modal dialog took the mouse, still ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

#include "app/canvas/tests/CanvasTestSupport.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/paint/BrushLibrary.h"
#include "engine/paint/Selection.h"

namespace lumatel {
namespace {

bool opaqueRed(const RGBA8& p) { return p[0] >= 254 && p[1] <= 1 && p[2] <= 1 && p[3] >= 254; }
bool opaqueBlue(const RGBA8& p) { return p[0] <= 1 && p[1] <= 1 && p[2] >= 254 && p[3] >= 254; }

// An 850 x 650 canvas, never shown, with a 400 x 300 white picture: fitted at 2.
struct EndToEnd : CanvasFixture {
  DocSessionPtr session;
  EndToEnd() {
    canvas->resize(850, 650);
    session = open(pictureSession(400, 300, OmbrelColor{1, 1, 1, 1}, "Canvas"));
  }
  LumatelDocument& document() { return *session->doc(); }
  // The widget's logical pixel over a picture position, taken when the drag starts.
  QPoint at(PointF document) const {
    const PointF view = canvas->viewPoint(document);
    const double s = canvas->interfaceScale();
    return QPoint(static_cast<int>(std::lround(view.x * s)),
                  static_cast<int>(std::lround(canvas->height() - view.y * s)));
  }
  // A press, twelve moves with the button held and a release.
  void drag(PointF from, PointF to) {
    const QPoint a = at(from);
    const QPoint b = at(to);
    QTest::mousePress(canvas.get(), Qt::LeftButton, Qt::NoModifier, a);
    for (int i = 1; i <= 12; ++i) {
      const QPointF p = QPointF(a) + (QPointF(b) - QPointF(a)) * (i / 12.0);
      QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(canvas.get(), &move);
    }
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, Qt::NoModifier, b);
  }
};

TEST(CanvasDragQtTest, FourToolsDoTheirJobThroughRealMouseEvents) {
  EndToEnd f;
  EXPECT_NEAR(f.canvas->zoom(), 2.0, 0.01);

  // The brush paints one step where the drag went.
  const Uuid painted = f.document().addPixelLayer();
  f.document().commit("layer");
  f.model.setTool(Tool::brush);
  f.model.setPrimary(OmbrelColor{1, 0, 0, 1});
  BrushSettings hard = *BrushLibrary::named("Hard Round");
  hard.size = 12;
  hard.pressureSize = false;
  hard.opacity = 1;
  hard.hardness = 1;
  f.model.updateBrushes([&](LumatelModel::Brushes& b) { b.insert_or_assign("brush", hard); });
  f.drag({50, 50}, {150, 50});
  const auto layerPixel = [&](int x, int y) {
    return f.document().layer(painted)->pixels->pixel(x, y);
  };
  EXPECT_TRUE(opaqueRed(layerPixel(100, 50)));
  EXPECT_EQ(f.document().undoName(), "Brush Stroke");

  // Rectangle select: 100 x 100.
  f.model.setTool(Tool::marquee);
  f.drag({200, 100}, {300, 200});
  ASSERT_TRUE(f.document().selection());
  EXPECT_LE(std::abs(f.document().selection()->bounds().w - 100), 1);
  EXPECT_LE(std::abs(f.document().selection()->bounds().h - 100), 1);
  EXPECT_EQ(f.document().undoName(), "Rectangle Select");

  // Move: the stroke by the picture distance (30, 40), not the view distance.
  f.model.setTool(Tool::move);
  f.document().setSelection(nullptr);
  f.document().commit("Deselect");
  f.drag({100, 50}, {130, 90});
  EXPECT_TRUE(opaqueRed(layerPixel(130, 90)));
  EXPECT_EQ(f.document().undoName(), "Move");

  // The shape is filled with the first colour, not the template's.
  f.model.setTool(Tool::shape);
  ShapeSpec spec(ShapeKind::rectangle);
  spec.fillColor = RGBA{0.25, 0.55, 0.95, 1};
  f.model.setShapeSpec(spec);
  f.model.setPrimary(OmbrelColor{0, 0, 1, 1});
  f.drag({250, 200}, {350, 280});
  ASSERT_TRUE(f.document().activeLayer());
  EXPECT_EQ(f.document().activeLayer()->kind, LumatelLayerKind::shape);
  EXPECT_TRUE(opaqueBlue(LumatelRenderer::pixel(f.document(), 300, 240)));
  EXPECT_FALSE(f.canvas->isBusy());
}

TEST(CanvasDragQtTest, PenMovesWithTheTipDownDragAndItsReleaseCommits) {
  EndToEnd f;
  const QPointingDevice stylus(
      "test stylus", 4714, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
  f.model.setTool(Tool::marquee);
  const auto send = [&](QEvent::Type type, PointF at, Qt::MouseButton button,
                        Qt::MouseButtons buttons) {
    const QPointF p = f.at(at);
    QTabletEvent event(type, &stylus, p, p, 0.7, 0, 0, 0, 0, 0, Qt::NoModifier, button, buttons);
    QApplication::sendEvent(f.canvas.get(), &event);
  };
  send(QEvent::TabletPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::TabletMove, {60, 50}, Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(f.canvas->isBusy());
  send(QEvent::TabletRelease, {60, 50}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(f.canvas->isBusy());
  ASSERT_TRUE(f.document().selection());
  EXPECT_EQ(f.document().selection()->bounds(), (IRect{20, 20, 40, 30}));
}

TEST(CanvasDragQtTest, AModalDialogOpenedMidDragEndsTheDrag) {
  EndToEnd f;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(f.canvas.get());
  // The canvas is the fixture's: it leaves the window before the window goes.
  struct Unparent {
    QWidget* widget;
    ~Unparent() { widget->setParent(nullptr); }
  } unparent{f.canvas.get()};
  window.resize(870, 670);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  f.model.setTool(Tool::brush);
  const QPoint a = f.at({50, 50});
  QTest::mousePress(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, a);
  QMouseEvent move(QEvent::MouseMove, QPointF(a + QPoint(40, 0)), QPointF(), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(f.canvas.get(), &move);
  ASSERT_TRUE(f.canvas->isBusy());

  // The dialog takes the mouse and the keyboard; the canvas's release will never come.
  QDialog dialog(&window);
  dialog.setModal(true);
  dialog.show();
  dialog.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QTRY_VERIFY(!f.canvas->isBusy());
  // The stroke so far was kept as a step, as at a release.
  EXPECT_EQ(f.document().undoName(), "Brush Stroke");
  dialog.close();
}

}  // namespace
}  // namespace lumatel
