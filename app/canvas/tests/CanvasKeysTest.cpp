// The canvas's keys, wheel, pinch and drops: what each key does and which go on to the window,
// the bracket sizes, zooming and panning by the wheel, the pinch, and dropped files opened or
// placed. Then the same through Qt: menu shortcuts win over the canvas, X11's auto-repeat does
// not end a Space pan, and only local files are taken from a drag.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/canvas/tests/CanvasTestSupport.h"
#include "engine/paint/Selection.h"
#include "engine/tools/TransformSession.h"

namespace lumatel {
namespace {

using Access = CanvasWidgetTestAccess;

// An opaque mid grey. The alpha of 1 matters to the last test, which reads alpha 0 as proof that
// Backspace cleared the pixels.
constexpr OmbrelColor kGrey{0.5, 0.5, 0.5, 1};
// Stands for a broken wheel or pinch delta. The tests expect zoom and pan to stay as they were
// when one arrives.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The arguments run shift, option, command, control. In the case names below, command is the key
// called Ctrl and control the one called Meta, so keys(false, false, true, false) is Ctrl.
EventModifiers keys(bool shift, bool option, bool command, bool control) {
  return EventModifiers{shift, option, command, control};
}

// Builds a first press, not an auto-repeat; a test that needs a repeat sets isRepeat on the
// result.
KeyEvent keyOf(KeyCode code, std::string chars = {}, EventModifiers held = {}) {
  return KeyEvent{code, std::move(chars), held, false};
}
// Uses KeyCode::other, so the character alone tells the canvas what was pressed. charKey(" ") is
// therefore not the same event as keyOf(KeyCode::space, " "), and the key table relies on that
// difference.
KeyEvent charKey(std::string chars, EventModifiers held = {}) {
  return keyOf(KeyCode::other, std::move(chars), held);
}

// A 400 x 300 canvas showing a 200 x 150 picture at 100 %, with the model calls that have no
// model operation yet counted.
struct KeyFixture : CanvasFixture {
  // Set once, by the constructor. It stays on that first picture even after the open call below
  // has put another one on the canvas.
  DocSessionPtr session;
  // The three counters are raised by the replaced model calls, so a test sees that the canvas
  // asked for the operation without it being carried out on the document.
  int deselects = 0;
  int clears = 0;
  int crops = 0;
  std::vector<std::string> calls;  // "open <file>" and "place <file>"

  // Clears needsFit and sets the zoom before open(), so that the picture is shown at exactly 1 and
  // not at the fitted zoom, which the key table puts at about 5/3. The calls start from
  // standard(), so those not replaced here keep their usual behaviour.
  KeyFixture() {
    canvas->resize(400, 300);
    DocSessionPtr shown = pictureSession(200, 150, kGrey);
    shown->needsFit = false;
    shown->zoom = 1;
    session = open(shown);
    CanvasModelCalls c = CanvasModelCalls::standard();
    c.deselect = [this](LumatelModel&) { ++deselects; };
    c.clearPixels = [this](LumatelModel&) { ++clears; };
    // Drops the crop rectangle as well as counting. The Return test depends on this: with the
    // rectangle still set, the next Return would meet the crop again and would not get as far as
    // the polygon.
    c.applyCrop = [this](LumatelModel& m) {
      ++crops;
      m.setCropRect(std::nullopt);
    };
    // Shows a real 50 x 50 picture after logging the file. The canvas is then no longer empty,
    // which is why the second and third files of one drop are placed and not opened.
    c.open = [this](LumatelModel&, const std::filesystem::path& file) {
      calls.push_back("open " + file.filename().string());
      open(pictureSession(50, 50, kGrey, file.filename().string()));
    };
    // Logs the file name and adds no layer, so the layer count says nothing in tests that use this
    // fixture.
    c.importAsLayer = [this](LumatelModel&, const std::filesystem::path& file) {
      calls.push_back("place " + file.filename().string());
    };
    canvas->setModelCalls(c);
  }
  LumatelDocument& document() { return *session->doc(); }
  // Puts an open transform into the model, lifted from the first layer with no selection (the
  // nullptr), so that the next Return or Escape has a transform to act on.
  void lift() {
    const LumatelLayer& layer = document().layers().front();
    model.setTransform(
        TransformSession::lift(layer.id, false, *layer.pixels, IRect{10, 10, 50, 50}, nullptr));
  }
};

// ---- Keys ----

TEST(CanvasKeysTest, ReturnAppliesTheTransformThenTheCropThenClosesThePolygon) {
  // Transform and crop are both pending from the start. That crops is still 0 after the first key
  // shows that one press handles one pending thing and stops there.
  KeyFixture f;
  f.lift();
  f.model.setCropRect(RectF(10, 10, 50, 50));
  EXPECT_TRUE(f.canvas->keyDown(keyOf(KeyCode::returnKey)));
  EXPECT_FALSE(f.model.transform());
  EXPECT_EQ(f.document().undoName(), "Transform");
  EXPECT_EQ(f.crops, 0);
  // Uses the keypad's enter where the first press used returnKey, so both codes are held to the
  // same behaviour.
  EXPECT_TRUE(f.canvas->keyDown(keyOf(KeyCode::enter)));
  EXPECT_EQ(f.crops, 1);

  // The polygon closes as a replacing selection whatever the options bar says; two corners
  // are dropped.
  f.model.setTool(Tool::polygonLasso);
  // Add is chosen on purpose, so that a close which followed the options bar would run a different
  // operation from the expected replace.
  f.model.setSelectionMode(SelectionOp::add);
  Access::polyPoints(*f.canvas) = {{10, 10}, {100, 10}, {100, 100}};
  f.canvas->keyDown(keyOf(KeyCode::returnKey, "\r"));
  EXPECT_EQ(f.document().undoName(), "Polygon Lasso");
  // The point (5, 5) lies outside the triangle (10, 10), (100, 10), (100, 100), so a coverage of 0
  // shows that the selection is limited to the polygon.
  EXPECT_EQ(f.document().selection()->value(5, 5), 0);
  Access::polyPoints(*f.canvas) = {{10, 10}, {100, 10}};
  // Counted before the key because two corners enclose no area: Return must empty the list and
  // still leave the number of history steps unchanged.
  const std::size_t steps = f.document().history().size();
  f.canvas->keyDown(keyOf(KeyCode::returnKey, "\r"));
  EXPECT_TRUE(Access::polyPoints(*f.canvas).empty());
  EXPECT_EQ(f.document().history().size(), steps);
}

// Escape peels off one state per press: first the transform, with the crop left standing, then the
// crop, and a deselect once neither is left.
TEST(CanvasKeysTest, EscapeCancelsTheTransformThenDropsTheCropThenDeselects) {
  KeyFixture f;
  f.lift();
  f.model.setCropRect(RectF(10, 10, 50, 50));
  // A leftover corner without the polygon tool chosen. It has to be gone after the last press,
  // whatever the current tool is.
  Access::polyPoints(*f.canvas) = {{10, 10}};
  f.canvas->keyDown(keyOf(KeyCode::escape));
  EXPECT_FALSE(f.model.transform());
  EXPECT_TRUE(f.model.cropRect());
  f.canvas->keyDown(keyOf(KeyCode::escape));
  EXPECT_FALSE(f.model.cropRect());
  EXPECT_EQ(f.deselects, 0);
  f.canvas->keyDown(keyOf(KeyCode::escape));
  EXPECT_EQ(f.deselects, 1);
  EXPECT_TRUE(Access::polyPoints(*f.canvas).empty());
  // The history keeps the single entry it had at the start, so cancelling a transform and dropping
  // a crop are not undoable steps. The deselect is a counter here and adds none either.
  EXPECT_TRUE(f.document().history().size() == 1);
}

// keyDown's result decides where a key ends up: true means the canvas used it, false lets it go on
// to the window. The cases check that result together with the side effects, so a key that is
// passed on must also have changed nothing.
TEST(CanvasKeysTest, KeysChooseToolsZoomAndClearAndTheRestGoOnToTheWindow) {
  struct Case {
    const char* what;
    KeyEvent key;
    bool taken;
    std::optional<Tool> tool;  // the tool afterwards (the marquee unless the key chose one)
    double zoom;
    int clears;
  };
  // The zoom keys work by a factor of 1.5 from a zoom of 1: "=" gives 1.5 and "-" gives 1 / 1.5 =
  // 2/3. Fitting 200 x 150 into 400 x 300 would be 2 edge to edge; the expected 5/3 leaves room
  // around the picture.
  const std::vector<Case> cases{
      {"z chooses the zoom tool", charKey("z"), true, Tool::zoom, 1, 0},
      {"Shift+Z too", charKey("z", keys(true, false, false, false)), true, Tool::zoom, 1, 0},
      {"Alt+B chooses the brush", charKey("b", keys(false, true, false, false)), true, Tool::brush,
       1, 0},
      {"Ctrl+Z goes to the menus", charKey("z", keys(false, false, true, false)), false,
       Tool::marquee, 1, 0},
      {"Meta+Z goes to the menus", charKey("z", keys(false, false, false, true)), false,
       Tool::marquee, 1, 0},
      {"a key no tool has goes on", charKey("9"), false, Tool::marquee, 1, 0},
      {"a space character is not the hand", charKey(" "), false, Tool::marquee, 1, 0},
      {"= zooms in", charKey("="), true, Tool::marquee, 1.5, 0},
      {"+ zooms in", charKey("+", keys(true, false, false, false)), true, Tool::marquee, 1.5, 0},
      {"- zooms out", charKey("-"), true, Tool::marquee, 2.0 / 3, 0},
      {"0 fits", charKey("0"), true, Tool::marquee, 5.0 / 3, 0},
      {"1 is 100 %", charKey("1"), true, Tool::marquee, 1, 0},
      {"Backspace clears", keyOf(KeyCode::backspace), true, Tool::marquee, 1, 1},
      {"Delete clears", keyOf(KeyCode::forwardDelete), true, Tool::marquee, 1, 1},
      {"Ctrl+Backspace reaching the canvas clears",
       keyOf(KeyCode::backspace, "", keys(false, false, true, false)), true, Tool::marquee, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case, so zoom starts at 1 and clears at 0, and no case depends on the
    // one before it.
    KeyFixture f;
    // The marquee is none of the tools these keys choose, so a key that wrongly picked a tool
    // would show.
    f.model.setTool(Tool::marquee);
    EXPECT_EQ(f.canvas->keyDown(c.key), c.taken);
    EXPECT_EQ(f.model.tool(), *c.tool);
    // The wide tolerance is for the fitted zoom; the steps of 1.5 are still far enough apart to be
    // told from one another.
    EXPECT_NEAR(f.canvas->zoom(), c.zoom, 0.02);
    EXPECT_EQ(f.clears, c.clears);
  }
}

TEST(CanvasKeysTest, SpaceHoldsAPanUntilItsRelease) {
  KeyFixture f;
  f.canvas->keyDown(keyOf(KeyCode::space, " "));
  // A held key sends further presses marked as repeats. They must leave the pan as it is, and one
  // release must still end it.
  KeyEvent repeat = keyOf(KeyCode::space, " ");
  repeat.isRepeat = true;
  f.canvas->keyDown(repeat);
  EXPECT_TRUE(Access::spaceDown(*f.canvas));
  f.canvas->keyUp(keyOf(KeyCode::space, " "));
  EXPECT_FALSE(Access::spaceDown(*f.canvas));
  // Without a model keys are kept, and do nothing.
  f.canvas->setModel(nullptr);
  EXPECT_TRUE(f.canvas->keyDown(charKey("q")));
}

TEST(CanvasKeysTest, BracketsScaleTheCurrentToolsSizeWithinItsRange) {
  KeyFixture f;
  f.model.setTool(Tool::brush);
  f.model.updateBrushes([](LumatelModel::Brushes& b) { b.at("brush").size = 40; });
  std::vector<double> sizes;
  for (int i = 0; i < 3; ++i) {
    f.canvas->keyDown(charKey("]"));
    sizes.push_back(f.model.brushes().at("brush").size);
  }
  // One press of "]" multiplies the size by 1.2: 40 becomes 48, then 57.6, then 69.12. No rounding
  // happens between presses.
  EXPECT_NEAR(sizes[0], 48, 1e-9);
  EXPECT_NEAR(sizes[1], 57.6, 1e-9);
  EXPECT_NEAR(sizes[2], 69.12, 1e-9);

  struct Case {
    Tool tool;
    double size;
    const char* key;
    double after;
  };
  // Each row steps past a limit and must stop on it. For the eraser 1 / 1.2 = 0.83 is held at 1,
  // and for smudge 999 x 1.2 at 1000. The clone stamp's 840 is held at 800, sharpen's 1.75 at 2,
  // red eye's 468 at 400 and quick select's 3.75 at 4.
  for (const Case c : {Case{Tool::eraser, 1, "[", 1}, Case{Tool::smudge, 999, "]", 1000},
                       Case{Tool::clone, 700, "]", 800}, Case{Tool::sharpen, 2.1, "[", 2},
                       Case{Tool::redEye, 390, "]", 400}, Case{Tool::quickSelect, 4.5, "[", 4}}) {
    SCOPED_TRACE(rawValue(c.tool));
    f.model.setTool(c.tool);
    // Finds the size where the model stores it for this tool: brushes by the tool's raw value,
    // retouch settings by the raw value of the kind, the last two in fields of their own. The
    // branches that set the size below must choose in the same way, or the test would read a size
    // it did not write.
    const auto read = [&] {
      if (isPaintBrush(c.tool)) return f.model.brushes().at(std::string(rawValue(c.tool))).size;
      if (const auto kind = retouchKind(c.tool)) {
        return f.model.retouch().at(std::string(rawValue(*kind))).size;
      }
      return c.tool == Tool::redEye ? f.model.redEyeSize() : f.model.quickSize();
    };
    if (isPaintBrush(c.tool)) {
      f.model.updateBrushes([&](auto& b) { b.at(std::string(rawValue(c.tool))).size = c.size; });
    } else if (const auto kind = retouchKind(c.tool)) {
      f.model.updateRetouch([&](auto& r) { r.at(std::string(rawValue(*kind))).size = c.size; });
    } else if (c.tool == Tool::redEye) {
      f.model.setRedEyeSize(c.size);
    } else {
      f.model.setQuickSize(c.size);
    }
    f.canvas->keyDown(charKey(c.key));
    EXPECT_NEAR(read(), c.after, 1e-9);
  }

  // The crop tool has no size: nothing changes.
  f.model.setTool(Tool::crop);
  // A copy taken before the key, so that the comparison afterwards is with the old value and not
  // with the model's own table.
  const LumatelModel::Brushes brushes = f.model.brushes();
  f.canvas->keyDown(charKey("["));
  EXPECT_EQ(f.model.brushes().at("brush").size, brushes.at("brush").size);
}

// ---- Wheel and pinch ----

TEST(CanvasKeysTest, TheWheelPansOrWithAltOrCtrlZoomsAboutThePointer) {
  // The pan is compared where the expected zoom is 1. In the rows that zoom, the empty pan is a
  // filler and the fixed point under the pointer is checked instead.
  struct Case {
    const char* what;
    ScrollEvent scroll;
    double zoom;
    PointF pan;
  };
  const PointF pointer{100, 80};
  // The vertical pan has the opposite sign to the delta: 1 gives -8 for a notch and -1 for a
  // touchpad. A zoom goes in when the vertical delta is above 0 and out otherwise, so the Ctrl row
  // with a vertical delta of 0 ends at 1 / 1.1.
  const std::vector<Case> cases{
      {"a wheel notch pans by 8", {pointer, 0, 1, false, {}}, 1, {0, -8}},
      {"a touchpad point by 1", {pointer, 2, 1, true, {}}, 1, {2, -1}},
      {"Ctrl with no vertical delta zooms out",
       {pointer, 3, 0, false, keys(false, false, true, false)},
       1 / 1.1,
       {}},
      {"Alt up zooms in", {pointer, 0, 1, false, keys(false, true, false, false)}, 1.1, {}},
      {"a delta that is not a number changes nothing", {pointer, kNaN, 1, true, {}}, 1, {0, 0}},
      {"nor a zoom", {pointer, 0, kNaN, true, keys(false, true, false, false)}, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyFixture f;
    // Taken before the scroll, because the same view point maps to another picture point once the
    // zoom has changed.
    const PointF under = f.canvas->canvasPoint(pointer);
    f.canvas->scrollWheel(c.scroll);
    EXPECT_NEAR(f.canvas->zoom(), c.zoom, 1e-9);
    if (c.zoom != 1) {
      // The picture's point under the pointer stays there.
      const PointF after = f.canvas->viewPoint(under);
      EXPECT_NEAR(after.x, pointer.x, 1e-6);
      EXPECT_NEAR(after.y, pointer.y, 1e-6);
    } else {
      EXPECT_NEAR(f.session->pan.x, c.pan.x, 1e-9);
      EXPECT_NEAR(f.session->pan.y, c.pan.y, 1e-9);
    }
  }
}

// A pinch multiplies the zoom by 1 plus its amount: 1 x 1.5 = 1.5, then 1.5 x 2 = 3. The NaN
// leaves 3, and the -0.5 sent through Qt halves it to 1.5.
TEST(CanvasKeysTest, APinchCompoundsOnTheZoomAboutThePointer) {
  KeyFixture f;
  const PointF pointer{150, 100};
  const PointF under = f.canvas->canvasPoint(pointer);
  f.canvas->magnify(MagnifyEvent{pointer, 0.5});
  EXPECT_NEAR(f.canvas->zoom(), 1.5, 1e-9);
  EXPECT_NEAR(f.canvas->viewPoint(under).x, pointer.x, 1e-6);
  f.canvas->magnify(MagnifyEvent{pointer, 1});
  EXPECT_NEAR(f.canvas->zoom(), 3, 1e-9);
  f.canvas->magnify(MagnifyEvent{pointer, kNaN});
  EXPECT_NEAR(f.canvas->zoom(), 3, 1e-9);

  // Qt's pinch reaches it too (it never comes from X11 or offscreen, so it is made here).
  const QPointingDevice pad("test pad", 4713, QInputDevice::DeviceType::TouchPad,
                            QPointingDevice::PointerType::Finger,
                            QInputDevice::Capability::Position, 2, 0);
  // Qt counts y from the top and the canvas from the bottom, so (150, 200) in the 300 high widget
  // is the same place as the pointer (150, 100) above.
  QNativeGestureEvent pinch(Qt::ZoomNativeGesture, &pad, 2, QPointF(150, 200), QPointF(150, 200),
                            QPointF(150, 200), -0.5, QPointF());
  QApplication::sendEvent(f.canvas.get(), &pinch);
  EXPECT_NEAR(f.canvas->zoom(), 1.5, 1e-9);
}

// ---- Drops ----

TEST(CanvasKeysTest, DroppedFilesOpenOnAnEmptyCanvasAndArePlacedIntoAShownPicture) {
  // These files need not exist: the fixture's open and place calls log the names without reading
  // anything.
  const std::vector<std::filesystem::path> three{"/tmp/a.png", "/tmp/b.jpg", "/tmp/c.psd"};
  {
    KeyFixture f;
    EXPECT_TRUE(f.canvas->performDragOperation(three));
    EXPECT_EQ(f.calls, (std::vector<std::string>{"place a.png", "place b.jpg", "place c.psd"}));
  }
  {
    KeyFixture f;
    // With the canvas cleared, the first file has to be opened. The open call then shows a
    // picture, and the rest of the same drop goes into it.
    f.canvas->clear();
    EXPECT_TRUE(f.canvas->performDragOperation(three));
    EXPECT_EQ(f.calls, (std::vector<std::string>{"open a.png", "place b.jpg", "place c.psd"}));
  }
  {
    KeyFixture f;
    // A drop is refused when it has no files, and also when there is no model to hand them to;
    // neither may reach the model calls.
    EXPECT_FALSE(f.canvas->performDragOperation({}));
    f.canvas->setModel(nullptr);
    EXPECT_FALSE(f.canvas->performDragOperation(three));
    EXPECT_TRUE(f.calls.empty());
  }
}

TEST(CanvasKeysTest, OnlyDragsThatOfferLocalFilesAreTakenAsCopies) {
  struct Case {
    const char* what;
    std::function<void(QMimeData&)> fill;
    bool taken;
  };
  const std::vector<Case> cases{
      {"a local file", [](QMimeData& m) { m.setUrls({QUrl::fromLocalFile("/tmp/a.png")}); }, true},
      {"a web address", [](QMimeData& m) { m.setUrls({QUrl("https://example.com/a.png")}); },
       false},
      {"text", [](QMimeData& m) { m.setText("/tmp/a.png"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyFixture f;
    // The drag events hold a pointer to the data and do not own it, so it has to outlive both of
    // them.
    QMimeData data;
    c.fill(data);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // Starts from ignored, so an accepted state afterwards can only have come from the canvas.
    enter.ignore();
    QApplication::sendEvent(f.canvas.get(), &enter);
    EXPECT_EQ(enter.isAccepted(), c.taken);
    if (c.taken) {
      // The drag offered both copy and move. Settling on copy keeps the source from treating its
      // file as moved away.
      EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    }
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(f.canvas.get(), &drop);
    EXPECT_EQ(drop.isAccepted(), c.taken);
    EXPECT_EQ(f.calls.size(), c.taken ? 1u : 0u);
  }
}

// ---- Through Qt's shortcut order ----

// The canvas in a shown window, with menu actions on Alt+Backspace, Shift+Backspace and
// Ctrl+Z.
struct WindowFixture : KeyFixture {
  QWidget window;
  QAction* clearAll = new QAction(&window);
  QAction* fillShift = new QAction(&window);
  QAction* undo = new QAction(&window);
  int clearAllRuns = 0;
  int fillRuns = 0;
  int undoRuns = 0;

  WindowFixture() {
    auto* layout = new QVBoxLayout(&window);
    // Adding the canvas to the layout makes it a child of the window, which would then delete it;
    // the destructor undoes this.
    layout->addWidget(canvas.get());
    clearAll->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Backspace));
    fillShift->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Backspace));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(clearAll, &QAction::triggered, [this] { ++clearAllRuns; });
    QObject::connect(fillShift, &QAction::triggered, [this] { ++fillRuns; });
    QObject::connect(undo, &QAction::triggered, [this] { ++undoRuns; });
    // A shortcut works only through a widget its action has been added to; being a child object of
    // the window is not enough.
    window.addActions({clearAll, fillShift, undo});
    window.resize(420, 320);
    window.show();
    window.activateWindow();
    // Window shortcuts fire only in the active window, so this has to succeed before a key is
    // sent. It is an EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    canvas->setFocus();
  }
  // This body runs before the window member is destroyed. Without the detach the window would
  // delete the canvas as its child, and the base fixture would then delete it a second time.
  ~WindowFixture() {
    // The canvas belongs to the fixture, not to the window.
    canvas->setParent(nullptr);
  }
  // A key with the text Qt's keyboard really gives it.
  void press(int key, Qt::KeyboardModifiers held, const QString& text) {
    // The native window exists once the widget has been shown, so press() must come after the
    // constructor's show().
    QWindow* handle = window.windowHandle();
    // Through the window system, as a keyboard's key goes, so the shortcut map sees it first.
    QTest::sendKeyEvent(QTest::Press, handle, static_cast<Qt::Key>(key), text, held);
    QTest::sendKeyEvent(QTest::Release, handle, static_cast<Qt::Key>(key), text, held);
  }
};

TEST(CanvasKeysTest, MenuShortcutsWinAndPlainBackspaceClears) {
  WindowFixture f;
  f.press(Qt::Key_Backspace, Qt::AltModifier, "\b");
  EXPECT_EQ(f.clearAllRuns, 1);
  f.press(Qt::Key_Backspace, Qt::ShiftModifier, "\b");
  EXPECT_EQ(f.fillRuns, 1);
  // The text is the control character that Ctrl+Z produces: Z is the 26th letter, 0x1a.
  f.press(Qt::Key_Z, Qt::ControlModifier, "\x1a");
  EXPECT_EQ(f.undoRuns, 1);
  // None of the three shortcuts may also have reached the canvas: a stray Backspace would have
  // counted a clear, and a stray Z would have changed the tool from move.
  EXPECT_EQ(f.clears, 0);
  EXPECT_EQ(f.model.tool(), Tool::move);
  f.press(Qt::Key_Backspace, Qt::NoModifier, "\b");
  EXPECT_EQ(f.clears, 1);
  EXPECT_EQ(f.clearAllRuns, 1);
  // Shift+Z with the text a keyboard gives it: the zoom tool.
  f.press(Qt::Key_Z, Qt::ShiftModifier, "Z");
  EXPECT_EQ(f.model.tool(), Tool::zoom);
}

// Before Qt runs a shortcut it offers the key to the focused widget as a ShortcutOverride event.
// Accepting it turns the key into an ordinary press, so a plain B can choose the brush although
// the window has an action on the same key.
TEST(CanvasKeysTest, TheCanvasTakesItsOwnKeysBeforeASingleKeyShortcut) {
  WindowFixture f;
  QAction* letter = new QAction(&f.window);
  letter->setShortcut(QKeySequence(Qt::Key_B));
  int letterRuns = 0;
  QObject::connect(letter, &QAction::triggered, [&] { ++letterRuns; });
  f.window.addAction(letter);
  f.press(Qt::Key_B, Qt::NoModifier, "b");
  EXPECT_EQ(f.model.tool(), Tool::brush);
  EXPECT_EQ(letterRuns, 0);
  // A key the canvas has no use for reaches the window's shortcut.
  letter->setShortcut(QKeySequence(Qt::Key_9));
  // The same action is moved to 9, a key for which keyDown returns false, so this time the
  // window's shortcut runs.
  f.press(Qt::Key_9, Qt::NoModifier, "9");
  EXPECT_EQ(letterRuns, 1);
}

TEST(CanvasKeysTest, AutoRepeatDoesNotEndASpacePan) {
  KeyFixture f;
  const auto send = [&](QEvent::Type type, bool repeat) {
    // The last argument marks the event as auto-repeat. X11 reports a held key as pairs of release
    // and press, which the loop imitates; only the unmarked release at the end is the real one.
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, " ", repeat);
    QApplication::sendEvent(f.canvas.get(), &event);
  };
  send(QEvent::KeyPress, false);
  for (int i = 0; i < 3; ++i) {
    send(QEvent::KeyRelease, true);
    EXPECT_TRUE(Access::spaceDown(*f.canvas));
    send(QEvent::KeyPress, true);
  }
  send(QEvent::KeyRelease, false);
  EXPECT_FALSE(Access::spaceDown(*f.canvas));
}

}  // namespace
}  // namespace lumatel

namespace lumatel {
namespace {

// ---- Through the model's own operations ----

TEST(CanvasKeysTest, DropsOpenAndPlaceRealFilesAndAnUnreadableOneRaisesTheAlert) {
  // Uses no KeyFixture, so the canvas keeps its standard calls and the drops really read files.
  // The locals are destroyed in reverse order, so the canvas goes before the model it points to.
  FreshSettings settings;
  LumatelModel model(false);
  CanvasWidget canvas;
  canvas.setModel(&model);
  model.setCanvas(canvas.view());
  canvas.resize(400, 300);
  QTemporaryDir folder;
  const auto picture = [&](const char* name, QColor colour) {
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path));
    return std::filesystem::path(path.toStdString());
  };
  const std::filesystem::path red = picture("red.png", Qt::red);
  const std::filesystem::path blue = picture("blue.png", Qt::blue);
  const std::filesystem::path broken = folder.filePath("broken.png").toStdString();
  // Opening for writing creates the file and leaves it empty: it exists, but holds no picture to
  // decode.
  ASSERT_TRUE(QFile(QString::fromStdString(broken.string())).open(QIODevice::WriteOnly));

  EXPECT_TRUE(canvas.performDragOperation({red, blue}));
  ASSERT_EQ(model.sessions().size(), 1u);
  ASSERT_TRUE(canvas.session());
  EXPECT_EQ(canvas.session()->name(), "red");
  // One session with two layers: the first file was opened as the document and the second placed
  // into it.
  EXPECT_EQ(canvas.doc()->layers().size(), 2u);
  EXPECT_FALSE(model.alert());

  // The drop still counts as taken although the file cannot be read. The failure shows as the
  // model's alert, and the layers stay at two.
  EXPECT_TRUE(canvas.performDragOperation({broken}));
  EXPECT_TRUE(model.alert());
  EXPECT_EQ(canvas.doc()->layers().size(), 2u);
}

TEST(CanvasKeysTest, EscapeDeselectsAndBackspaceClearsThroughTheModel) {
  FreshSettings settings;
  LumatelModel model(false);
  CanvasWidget canvas;
  canvas.setModel(&model);
  model.setCanvas(canvas.view());
  canvas.resize(400, 300);
  DocSessionPtr session = pictureSession(200, 150, kGrey);
  model.updateSessions([&](LumatelModel::Sessions& s) { s.push_back(session); });
  model.setCurrentID(session->id());
  LumatelDocument& document = *session->doc();
  document.setSelection(Selection::all(200, 150));
  document.commit("all");
  // Clearing comes before the deselect, while the whole picture is still selected. Index 3 of the
  // pixel is its alpha, which has to drop to 0.
  canvas.keyDown(keyOf(KeyCode::backspace));
  EXPECT_EQ(document.undoName(), "Clear");
  EXPECT_EQ(document.layers().front().pixels->pixel(10, 10)[3], 0);
  canvas.keyDown(keyOf(KeyCode::escape));
  EXPECT_EQ(document.undoName(), "Deselect");
  EXPECT_FALSE(document.selection());
}

}  // namespace
}  // namespace lumatel
