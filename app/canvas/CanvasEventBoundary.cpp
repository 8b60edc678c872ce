/*
 * Converts Qt's mouse, pen, key, wheel and pinch events into the canvas's own event values and
 * picks the local files out of drags. Pointer, wheel and pinch positions go through viewPoint, and
 * an event whose position it refuses is dropped. Both pointer overloads take position, modifiers
 * and time from pointerOf and then add what is particular to the mouse or the pen. No state is
 * kept between calls: the caller holds the previous pen press and hands it to penClickCount before
 * converting the event.
 */
#include "app/canvas/CanvasEventBoundary.h"

#include <QDragMoveEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTabletEvent>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace lumatel::CanvasEventBoundary {
namespace {

constexpr double kWheelNotch = 120;
constexpr double kFullTiltDegrees = 60;

double seconds(const QInputEvent& event) { return static_cast<double>(event.timestamp()) / 1000; }

double tilt(double degrees) {
  // Tested first because std::clamp would pass a NaN through. Otherwise 30 degrees gives 0.5 and
  // 75 gives 1.
  if (!std::isfinite(degrees)) return 0;
  return std::clamp(degrees / kFullTiltDegrees, -1.0, 1.0);
}

// The key's own character for Ctrl combinations, where Qt's text is a control character.
QString keyCharacters(const QKeyEvent& event) {
  const QString text = event.text();
  const bool control = std::any_of(
      text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
  if (!control) return text;
  const int key = event.key();
  // In this range Qt's key codes equal the ASCII characters: Ctrl+Z has the text 0x1a but the key
  // 0x5a, so it gives "Z", which key() then lower-cases. Escape, whose code lies far above, gives
  // an empty string.
  if (key > 0x20 && key < 0x7f) return QString(QChar(static_cast<char16_t>(key)));
  return {};
}

}  // namespace

std::optional<PointF> viewPoint(QPointF position, Frame frame) {
  const double x = position.x() / frame.scale;
  // Qt's y grows downwards, so it is subtracted from the height before scaling: height 600, y 100
  // and scale 2 give 250. A scale of 0 gives no finite value and is caught below.
  const double y = (frame.height - position.y()) / frame.scale;
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return PointF{x, y};
}

EventModifiers modifiers(Qt::KeyboardModifiers keys) {
  return {keys.testFlag(Qt::ShiftModifier), keys.testFlag(Qt::AltModifier),
          keys.testFlag(Qt::ControlModifier), keys.testFlag(Qt::MetaModifier)};
}

namespace {

// What every pointer event carries; none for a press or release of another button than the
// left one, or for a position that is not finite.
std::optional<PointerEvent> pointerOf(const QSinglePointEvent& event, Frame frame, bool click) {
  // Applied to presses and releases only: Qt reports no button for a move, so the test would drop
  // every move.
  if (click && event.button() != Qt::LeftButton) return std::nullopt;
  const std::optional<PointF> at = viewPoint(event.position(), frame);
  if (!at) return std::nullopt;
  PointerEvent out;
  out.location = *at;
  out.modifiers = modifiers(event.modifiers());
  out.timestamp = seconds(event);
  return out;
}

}  // namespace

std::optional<PointerEvent> pointer(const QMouseEvent& event, Frame frame) {
  const QEvent::Type type = event.type();
  const bool click = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                     type == QEvent::MouseButtonRelease;
  std::optional<PointerEvent> out = pointerOf(event, frame, click);
  // Only the double-click event itself counts 2; the release after it counts 1 again.
  if (out) out->clickCount = type == QEvent::MouseButtonDblClick ? 2 : 1;
  return out;
}

std::optional<PointerEvent> pointer(const QTabletEvent& event, Frame frame, int clickCount) {
  const QEvent::Type type = event.type();
  const bool click = type == QEvent::TabletPress || type == QEvent::TabletRelease;
  std::optional<PointerEvent> out = pointerOf(event, frame, click);
  if (!out) return out;
  out->clickCount = clickCount;
  out->isTablet = true;
  out->pressure = event.pressure();
  out->tiltX = tilt(event.xTilt());
  out->tiltY = tilt(event.yTilt());
  return out;
}

int penClickCount(const std::optional<PenPress>& previous, QPointF position,
                  std::uint64_t timestamp, int interval, int distance) {
  // A press after a 2 starts over: with an interval of 400, presses in one place at 1000, 1300 and
  // 1500 count 1, 2 and 1. The time test keeps the unsigned subtraction below from wrapping round
  // when the clock runs backwards.
  if (!previous || previous->clickCount >= 2 || timestamp < previous->timestamp) return 1;
  const QPointF moved = position - previous->position;
  const bool near = std::fabs(moved.x()) <= distance && std::fabs(moved.y()) <= distance;
  const bool soon = timestamp - previous->timestamp <= static_cast<std::uint64_t>(interval);
  return near && soon ? 2 : 1;
}

KeyEvent key(const QKeyEvent& event) {
  static constexpr std::pair<int, KeyCode> kCodes[] = {
      {Qt::Key_Space, KeyCode::space},         {Qt::Key_Return, KeyCode::returnKey},
      {Qt::Key_Enter, KeyCode::enter},         {Qt::Key_Escape, KeyCode::escape},
      {Qt::Key_Backspace, KeyCode::backspace}, {Qt::Key_Delete, KeyCode::forwardDelete}};
  KeyEvent out;
  for (const auto& [qtKey, code] : kCodes) {
    if (event.key() == qtKey) out.code = code;
  }
  out.characters = keyCharacters(event).toLower().toStdString();
  out.modifiers = modifiers(event.modifiers());
  out.isRepeat = event.isAutoRepeat();
  return out;
}

std::optional<ScrollEvent> scroll(const QWheelEvent& event, Frame frame, const QString& platform) {
  const std::optional<PointF> at = viewPoint(event.position(), frame);
  if (!at) return std::nullopt;
  ScrollEvent out;
  out.location = *at;
  out.modifiers = modifiers(event.modifiers());
  const QPoint pixels = event.pixelDelta();
  // A pixel delta of zero on both axes means the device gave none, so the angle is used: 120 is
  // one notch, 60 half a notch.
  out.precise = !pixels.isNull();
  if (out.precise) {
    out.deltaX = pixels.x() / frame.scale;
    out.deltaY = pixels.y() / frame.scale;
  } else {
    out.deltaX = event.angleDelta().x() / kWheelNotch;
    out.deltaY = event.angleDelta().y() / kWheelNotch;
  }
  const bool swapsWithAlt =
      platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
  // Runs after either kind of delta is filled in, so precise scrolling is swapped back as well.
  if (swapsWithAlt && out.modifiers.option) std::swap(out.deltaX, out.deltaY);
  return out;
}

std::optional<MagnifyEvent> magnify(const QNativeGestureEvent& event, Frame frame) {
  if (event.gestureType() != Qt::ZoomNativeGesture) return std::nullopt;
  const std::optional<PointF> at = viewPoint(event.position(), frame);
  if (!at || !std::isfinite(event.value())) return std::nullopt;
  return MagnifyEvent{*at, event.value()};
}

void acceptFileDrag(QDragMoveEvent& event) {
  if (droppedFiles(*event.mimeData()).empty()) return;
  // The action is set before a plain accept(); acceptProposedAction() would put the source's
  // proposed action in its place.
  event.setDropAction(Qt::CopyAction);
  event.accept();
}

std::vector<std::filesystem::path> droppedFiles(const QMimeData& data) {
  std::vector<std::filesystem::path> files;
  for (const QUrl& url : data.urls()) {
    // encodeName gives the bytes the file system uses for the name, so names beyond ASCII survive
    // the step to std::filesystem::path.
    if (url.isLocalFile()) files.emplace_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return files;
}

}  // namespace lumatel::CanvasEventBoundary
