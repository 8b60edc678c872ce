// Qt's events as the canvas's neutral events: synthetic Qt events in, view points and fields
// out.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>

#include "app/canvas/CanvasEventBoundary.h"

namespace lumatel {
namespace {

using namespace CanvasEventBoundary;

// A widget 600 logical pixels high at interface scale 2: 300 view points.
constexpr Frame kFrame{2, 600};

// Logical pixels count down from the top, view points up from the bottom, so y is taken from the
// frame's height before the scale divides it, while x is only divided. With scale 2 and height
// 600, (100, 100) gives 100 / 2 = 50 across and (600 - 100) / 2 = 250 up.
TEST(CanvasEventBoundaryTest, PositionsBecomeViewPointsGrowingUpwards) {
  struct Row {
    QPointF logical;
    PointF view;
  };
  // The first two rows are the left corners, where a missing or doubled flip shows at once. The
  // last, (3, 599), has odd values, so halves must survive: 1.5 and (600 - 599) / 2 = 0.5, with no
  // rounding to whole points.
  const Row rows[] = {
      {{0, 600}, {0, 0}}, {{0, 0}, {0, 300}}, {{100, 100}, {50, 250}}, {{3, 599}, {1.5, 0.5}}};
  for (const Row& row : rows) {
    EXPECT_EQ(viewPoint(row.logical, kFrame), row.view)
        << row.logical.x() << ", " << row.logical.y();
  }
  // A coordinate that is not finite gives no point at all, whichever axis it is on. Callers must
  // test the result before using it.
  EXPECT_FALSE(viewPoint({NAN, 1}, kFrame));
  EXPECT_FALSE(viewPoint({1, INFINITY}, kFrame));
}

TEST(CanvasEventBoundaryTest, ModifiersMapAltToOptionCtrlToCommandMetaToControl) {
  struct Row {
    Qt::KeyboardModifiers keys;
    EventModifiers modifiers;
  };
  // The expected flags stand in the order shift, option, command, control. One key per row shows
  // that no key sets a second flag, and the last row shows that the flags combine.
  const Row rows[] = {
      {Qt::NoModifier, {}},
      {Qt::ShiftModifier, {true, false, false, false}},
      {Qt::AltModifier, {false, true, false, false}},
      {Qt::ControlModifier, {false, false, true, false}},
      {Qt::MetaModifier, {false, false, false, true}},
      {Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier,
       {true, true, true, true}},
  };
  for (const Row& row : rows) EXPECT_EQ(modifiers(row.keys), row.modifiers);
}

// A press, double click or release is kept only when the left button caused it. A move has no
// causing button, so it passes whatever is held, even the right button.
TEST(CanvasEventBoundaryTest, MouseEventsOfTheLeftButtonOnly) {
  struct Row {
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    bool kept;
    int clickCount;
  };
  const Row rows[] = {
      {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, true, 1},
      {QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, true, 2},
      {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, true, 1},
      {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, false, 0},
      {QEvent::MouseButtonDblClick, Qt::MiddleButton, Qt::MiddleButton, false, 0},
      {QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, false, 0},
      {QEvent::MouseMove, Qt::NoButton, Qt::NoButton, true, 1},
      {QEvent::MouseMove, Qt::NoButton, Qt::RightButton, true, 1},
  };
  // The position (40, 500) becomes (20, 50) in the frame, and the timestamp goes from Qt's
  // milliseconds to seconds, 2500 to 2.5. A mouse has no pressure of its own, so full pressure, 1,
  // is reported.
  for (const Row& row : rows) {
    QMouseEvent event(row.type, QPointF(40, 500), QPointF(40, 500), row.button, row.buttons,
                      Qt::AltModifier);
    event.setTimestamp(2500);
    const std::optional<PointerEvent> out = pointer(event, kFrame);
    ASSERT_EQ(out.has_value(), row.kept) << row.type << " " << row.button;
    // Dropped rows end here, since an empty optional has no fields to read. Their clickCount of 0
    // is therefore never compared.
    if (!out) continue;
    EXPECT_EQ(out->location, (PointF{20, 50}));
    EXPECT_EQ(out->clickCount, row.clickCount);
    EXPECT_TRUE(out->modifiers.option);
    EXPECT_FALSE(out->isTablet);
    EXPECT_EQ(out->pressure, 1);
    EXPECT_DOUBLE_EQ(out->timestamp, 2.5);
  }
  // A left press that would be kept, but for its local position. The global position is finite, so
  // this also shows that the location comes from the local one.
  QMouseEvent lost(QEvent::MouseButtonPress, QPointF(NAN, 1), QPointF(0, 0), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  EXPECT_FALSE(pointer(lost, kFrame));
}

TEST(CanvasEventBoundaryTest, PenEventsCarryPressureAndTilt) {
  const QPointingDevice stylus(
      "test stylus", 4711, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
          QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt,
      1, 2);
  struct Row {
    QEvent::Type type;
    Qt::MouseButton button;
    double pressure;
    float xTilt, yTilt;
    bool kept;
    double tiltX, tiltY;
  };
  // Tilt arrives in degrees and leaves as a fraction of 60, held to -1 to 1: 30 / 60 = 0.5 and -15
  // / 60 = -0.25, while 90 and -80 would pass the ends and stop at 1 and -1. Pressure goes through
  // unchanged, also the 0 of a release.
  const Row rows[] = {
      {QEvent::TabletPress, Qt::LeftButton, 0.4, 30, -15, true, 0.5, -0.25},
      {QEvent::TabletMove, Qt::NoButton, 0.75, 60, -60, true, 1, -1},
      {QEvent::TabletMove, Qt::NoButton, 1, 90, -80, true, 1, -1},  // clamped
      {QEvent::TabletRelease, Qt::LeftButton, 0, 0, 0, true, 0, 0},
      {QEvent::TabletPress, Qt::RightButton, 0.5, 0, 0, false, 0, 0},  // a barrel button
  };
  for (const Row& row : rows) {
    // A move names no causing button, so the left button is given as held, as when a pen is
    // dragged on the surface.
    QTabletEvent event(row.type, &stylus, QPointF(10, 20), QPointF(10, 20), row.pressure, row.xTilt,
                       row.yTilt, 0, 0, 0, Qt::ShiftModifier, row.button,
                       row.button == Qt::NoButton ? Qt::LeftButton : Qt::MouseButtons(row.button));
    // The click count is the caller's to supply, here 2, and comes back unchanged for presses,
    // moves and releases alike. It is worked out separately by penClickCount.
    const std::optional<PointerEvent> out = pointer(event, kFrame, 2);
    ASSERT_EQ(out.has_value(), row.kept) << row.type;
    if (!out) continue;
    EXPECT_TRUE(out->isTablet);
    EXPECT_EQ(out->location, (PointF{5, 290}));
    EXPECT_DOUBLE_EQ(out->pressure, row.pressure);
    EXPECT_DOUBLE_EQ(out->tiltX, row.tiltX);
    EXPECT_DOUBLE_EQ(out->tiltY, row.tiltY);
    EXPECT_EQ(out->clickCount, 2);
    EXPECT_TRUE(out->modifiers.shift);
  }
}

// A press counts two only if the previous one counted one and lies within both the time and the
// distance limit. With no previous press the count is 1.
TEST(CanvasEventBoundaryTest, ASecondPenPressSoonAndNearCountsTwo) {
  const PenPress first{QPointF(100, 100), 1000, 1};
  const PenPress second{QPointF(100, 100), 1200, 2};
  struct Row {
    std::optional<PenPress> previous;
    QPointF at;
    std::uint64_t time;
    int count;
  };
  // Both limits are inclusive: 1400 - 1000 is exactly 400 and still counts, 1401 does not. The
  // offset of 3 and 4 pixels is exactly 5 in a straight line and less on each axis, so it is
  // within reach by either measure. In the last row the times are unsigned, so 900 - 1000 would
  // wrap to a huge number instead of going negative; the count must be 1 all the same.
  const Row rows[] = {
      {std::nullopt, {100, 100}, 1000, 1},
      {first, {103, 96}, 1400, 2},    // within 400 ms and 5 pixels
      {first, {100, 100}, 1401, 1},   // too late
      {first, {106, 100}, 1100, 1},   // too far across
      {first, {100, 94}, 1100, 1},    // too far down
      {second, {100, 100}, 1300, 1},  // a third press starts again
      {first, {100, 100}, 900, 1},    // a clock that went back
  };
  for (const Row& row : rows) {
    EXPECT_EQ(penClickCount(row.previous, row.at, row.time, 400, 5), row.count)
        << row.at.x() << ", " << row.at.y() << " at " << row.time;
  }
}

// Keys with a code of their own are known by that code, and the rest by their characters. Control
// characters never reach the text, so Return, Escape and Delete give an empty string, while Space
// keeps its blank.
TEST(CanvasEventBoundaryTest, KeysGiveTheirCodesAndLowerCasedText) {
  struct Row {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool repeat;
    KeyCode code;
    std::string characters;
  };
  // Ctrl+Z arrives as the control character 0x1a, yet must give "z", so the letter has to come
  // from the key and not from the event's text. Shift+B is lower-cased to "b" with shift left to
  // the modifiers; "+" has no lower case and stays.
  const Row rows[] = {
      {Qt::Key_Space, Qt::NoModifier, " ", true, KeyCode::space, " "},
      {Qt::Key_Return, Qt::NoModifier, "\r", false, KeyCode::returnKey, ""},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", false, KeyCode::enter, ""},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", false, KeyCode::escape, ""},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", false, KeyCode::backspace, ""},
      {Qt::Key_Delete, Qt::NoModifier, "\x7f", false, KeyCode::forwardDelete, ""},
      {Qt::Key_B, Qt::ShiftModifier, "B", false, KeyCode::other, "b"},
      {Qt::Key_Plus, Qt::ShiftModifier, "+", false, KeyCode::other, "+"},
      {Qt::Key_BracketRight, Qt::NoModifier, "]", true, KeyCode::other, "]"},
      {Qt::Key_Z, Qt::ControlModifier, "\x1a", false, KeyCode::other, "z"},
      {Qt::Key_F5, Qt::NoModifier, "", false, KeyCode::other, ""},
  };
  for (const Row& row : rows) {
    const QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers, row.text, row.repeat);
    const KeyEvent out = key(event);
    EXPECT_EQ(out.code, row.code) << row.key;
    EXPECT_EQ(out.characters, row.characters) << row.key;
    EXPECT_EQ(out.isRepeat, row.repeat) << row.key;
    // The expected value comes from modifiers() itself, so this checks only that key() passes them
    // on. The mapping has its own test above.
    EXPECT_EQ(out.modifiers, modifiers(row.modifiers)) << row.key;
  }
}

TEST(CanvasEventBoundaryTest, WheelsArePreciseInPointsOrCoarseInNotches) {
  struct Row {
    QPoint pixels, angle;
    Qt::KeyboardModifiers modifiers;
    const char* platform;
    bool precise;
    double dx, dy;
  };
  // Qt counts 120 angle units to a notch, so -60 gives -0.5 and 240 gives 2. When pixels are
  // present they win over the angle and are divided by the scale. Deltas keep their sign; only
  // positions are flipped.
  const Row rows[] = {
      {{0, 0}, {0, 120}, Qt::NoModifier, "xcb", false, 0, 1},
      {{0, 0}, {-60, 240}, Qt::NoModifier, "xcb", false, -0.5, 2},
      {{4, -10}, {0, 120}, Qt::NoModifier, "xcb", true, 2, -5},  // pixels / scale 2
      // With Alt, xcb and wayland report the vertical wheel as horizontal: swapped back.
      {{0, 0}, {120, 0}, Qt::AltModifier, "xcb", false, 0, 1},
      {{0, 0}, {120, 0}, Qt::AltModifier, "wayland", false, 0, 1},
      {{0, 0}, {120, 0}, Qt::AltModifier, "offscreen", false, 1, 0},
      {{0, 0}, {120, 0}, Qt::ControlModifier, "xcb", false, 1, 0},
  };
  for (const Row& row : rows) {
    const QWheelEvent event(QPointF(20, 580), QPointF(20, 580), row.pixels, row.angle, Qt::NoButton,
                            row.modifiers, Qt::NoScrollPhase, false);
    // The platform name is passed in, so the Alt swap can be tested for each platform wherever the
    // test runs. It needs both Alt and one of the two platforms: "offscreen" with Alt and "xcb"
    // with Ctrl stay horizontal.
    const std::optional<ScrollEvent> out = scroll(event, kFrame, row.platform);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->location, (PointF{10, 10}));
    EXPECT_EQ(out->precise, row.precise) << row.platform;
    EXPECT_DOUBLE_EQ(out->deltaX, row.dx) << row.platform;
    EXPECT_DOUBLE_EQ(out->deltaY, row.dy) << row.platform;
    EXPECT_EQ(out->modifiers, modifiers(row.modifiers));
  }
}

TEST(CanvasEventBoundaryTest, OnlyTheZoomGestureMagnifies) {
  const QPointingDevice* pad = QPointingDevice::primaryPointingDevice();
  const QNativeGestureEvent zoom(Qt::ZoomNativeGesture, pad, 2, QPointF(8, 8), QPointF(8, 8),
                                 QPointF(8, 8), 0.5, QPointF());
  const std::optional<MagnifyEvent> out = magnify(zoom, kFrame);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->location, (PointF{4, 296}));
  EXPECT_DOUBLE_EQ(out->magnification, 0.5);
  // The same fields as the zoom above apart from the type, so the type alone must decide. The
  // value 0.5 would otherwise pass as a magnification.
  const QNativeGestureEvent rotate(Qt::RotateNativeGesture, pad, 2, QPointF(8, 8), QPointF(8, 8),
                                   QPointF(8, 8), 0.5, QPointF());
  EXPECT_FALSE(magnify(rotate, kFrame));
}

TEST(CanvasEventBoundaryTest, DropsKeepTheLocalFilesInOrder) {
  QMimeData data;
  // The web address between the two files is left out without disturbing their order. The space in
  // the second name must come back as a space, not in the percent-encoded form of a URL.
  data.setUrls({QUrl::fromLocalFile("/tmp/b.jpg"), QUrl("https://qaro.example/a.png"),
                QUrl::fromLocalFile("/tmp/a photo.png")});
  EXPECT_EQ(droppedFiles(data),
            (std::vector<std::filesystem::path>{"/tmp/b.jpg", "/tmp/a photo.png"}));
  // Data without any URLs gives an empty list, and its text is not taken for a path.
  QMimeData text;
  text.setText("not a file");
  EXPECT_TRUE(droppedFiles(text).empty());
}

}  // namespace
}  // namespace lumatel
