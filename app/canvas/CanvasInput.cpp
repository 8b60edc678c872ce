// Where Qt's input reaches the canvas: each event is turned into its neutral form once, here,
// and handed to the entry point the tools answer (mouseDown, keyDown, scrollWheel, ...), the
// same the self-test drives.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QStyleHints>
#include <QTabletEvent>
#include <QWheelEvent>

#include "app/canvas/CanvasWidget.h"

namespace lumatel {

CanvasEventBoundary::Frame CanvasWidget::eventFrame() const {
  return {scale_, static_cast<double>(height())};
}

// Presses are answered in CanvasPress.cpp, drags and releases in CanvasDragging.cpp, moves
// without a button in CanvasOverlay.cpp, keys, the wheel, the pinch and drops in
// CanvasKeys.cpp.

// ---- Qt's events ----

// Presses and releases of the other buttons go on to the window.
void CanvasWidget::mousePressEvent(QMouseEvent* event) {
  const auto down = CanvasEventBoundary::pointer(*event, eventFrame());
  event->setAccepted(down.has_value());
  if (down) mouseDown(*down);
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  if (const auto moved = CanvasEventBoundary::pointer(*event, eventFrame())) {
    if (event->buttons().testFlag(Qt::LeftButton)) {
      mouseDragged(*moved);
    } else {
      mouseMoved(*moved);
    }
  }
  event->accept();
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  const auto up = CanvasEventBoundary::pointer(*event, eventFrame());
  event->setAccepted(up.has_value());
  if (up) mouseUp(*up);
}

void CanvasWidget::tabletEvent(QTabletEvent* event) {
  // Taken, so Qt makes no mouse events of it: the pen's pressure and tilt reach the tools.
  event->accept();
  switch (event->type()) {
    case QEvent::TabletPress: {
      if (event->button() != Qt::LeftButton) return;
      const QStyleHints* hints = QGuiApplication::styleHints();
      const auto at = static_cast<std::uint64_t>(event->timestamp());
      const int count = CanvasEventBoundary::penClickCount(penPress_, event->position(), at,
                                                           hints->mouseDoubleClickInterval(),
                                                           hints->mouseDoubleClickDistance());
      penPress_ = CanvasEventBoundary::PenPress{event->position(), at, count};
      if (const auto down = CanvasEventBoundary::pointer(*event, eventFrame(), count)) {
        mouseDown(*down);
      }
      return;
    }
    case QEvent::TabletMove:
      if (const auto moved = CanvasEventBoundary::pointer(*event, eventFrame(), 1)) {
        if (event->buttons().testFlag(Qt::LeftButton)) {
          mouseDragged(*moved);
        } else {
          mouseMoved(*moved);
        }
      }
      return;
    case QEvent::TabletRelease:
      if (const auto up = CanvasEventBoundary::pointer(*event, eventFrame(), 1)) mouseUp(*up);
      return;
    default:
      event->ignore();
      return;
  }
}

void CanvasWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  mouseExited();
}

void CanvasWidget::keyPressEvent(QKeyEvent* event) {
  // Not taken: the window's parents and menus get it.
  event->setAccepted(keyDown(CanvasEventBoundary::key(*event)));
}

void CanvasWidget::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
  // X11 repeats a held key as releases and presses: only the real release ends a Space pan.
  if (event->isAutoRepeat()) return;
  keyUp(CanvasEventBoundary::key(*event));
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
  if (const auto scrolled =
          CanvasEventBoundary::scroll(*event, eventFrame(), QGuiApplication::platformName())) {
    scrollWheel(*scrolled);
  }
  event->accept();
}

bool CanvasWidget::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Taken only for the canvas's own keys without modifiers (Shift aside), so a menu
      // shortcut always wins over the canvas.
      if (takesShortcutKey(CanvasEventBoundary::key(static_cast<const QKeyEvent&>(*event)))) {
        event->accept();
        return true;
      }
      break;
    case QEvent::WindowDeactivate:
    case QEvent::FocusOut:
      // A modal window or a popup took the mouse: its release will not come here.
      releaseLostDrag();
      break;
    default:
      break;
  }
  if (event->type() == QEvent::NativeGesture) {
    const auto& gesture = static_cast<const QNativeGestureEvent&>(*event);
    if (const auto pinch = CanvasEventBoundary::magnify(gesture, eventFrame())) {
      magnify(*pinch);
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void CanvasWidget::dragEnterEvent(QDragEnterEvent* event) {
  CanvasEventBoundary::acceptFileDrag(*event);
}

void CanvasWidget::dragMoveEvent(QDragMoveEvent* event) {
  CanvasEventBoundary::acceptFileDrag(*event);
}

bool CanvasWidget::dropFiles(const QMimeData& data) {
  const std::vector<std::filesystem::path> files = CanvasEventBoundary::droppedFiles(data);
  return !files.empty() && performDragOperation(files);
}

void CanvasWidget::dropEvent(QDropEvent* event) {
  if (!dropFiles(*event->mimeData())) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

}  // namespace lumatel
