// Qt's input events turned into the canvas's neutral events (CanvasEvents.h). Pure functions of
// the event and of where the widget is: its interface scale and its height in logical pixels
// (view points grow upwards from the widget's bottom edge). An event at a position that is not
// a finite number is dropped (none).
#pragma once

#include <QPointF>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/canvas/CanvasEvents.h"

class QDragMoveEvent;
class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QNativeGestureEvent;
class QTabletEvent;
class QWheelEvent;

namespace lumatel::CanvasEventBoundary {

// The widget's interface scale (logical pixels per view point) and logical height.
struct Frame {
  double scale = 1;
  double height = 0;
};

// The view point of a position in the widget's logical pixels.
std::optional<PointF> viewPoint(QPointF position, Frame frame);

EventModifiers modifiers(Qt::KeyboardModifiers keys);

// A press, double click or release of the left button (none for the other buttons), or a move
// with any buttons. A double click counts 2.
std::optional<PointerEvent> pointer(const QMouseEvent& event, Frame frame);

// A pen event: pressure as given, tilt in degrees / 60 clamped to -1 ... 1, the click count
// the caller worked out (penClickCount). Presses and releases of other buttons than the tip
// give none.
std::optional<PointerEvent> pointer(const QTabletEvent& event, Frame frame, int clickCount);

// Qt makes no double clicks of accepted pen events: a press within the double-click interval
// (milliseconds) of the previous press and no farther than the double-click distance (logical
// pixels, on each axis) counts 2; any other press, and the one after a 2, counts 1.
struct PenPress {
  QPointF position;
  std::uint64_t timestamp = 0;  // milliseconds
  int clickCount = 1;
};
int penClickCount(const std::optional<PenPress>& previous, QPointF position,
                  std::uint64_t timestamp, int interval, int distance);

// The key code for Space, Return, Enter, Escape, Backspace and Delete (other keys: other),
// the text lower-cased (with Ctrl, where Qt gives a control character, the key's own
// character), the modifiers and the repeat flag.
KeyEvent key(const QKeyEvent& event);

// A wheel turn: pixel deltas are precise and in view points, otherwise the angle in notches
// (120 eighths of a degree each). Qt's xcb and wayland platforms turn a vertical wheel into a
// horizontal one while Alt is held; on those (`platform`, as QGuiApplication names it) the
// axes are swapped back.
std::optional<ScrollEvent> scroll(const QWheelEvent& event, Frame frame, const QString& platform);

// The zoom gesture; none for the other gestures.
std::optional<MagnifyEvent> magnify(const QNativeGestureEvent& event, Frame frame);

// Takes a drag that offers local files, as a copy; any other stays refused.
void acceptFileDrag(QDragMoveEvent& event);

// The local files among the dragged URLs, in order.
std::vector<std::filesystem::path> droppedFiles(const QMimeData& data);

}  // namespace lumatel::CanvasEventBoundary
