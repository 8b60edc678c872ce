// The input the canvas's tools read, free of Qt: pointer, key, scroll and magnify events in
// view points (the widget's logical pixels divided by the interface scale, origin bottom left,
// y up). The widget converts Qt's events once, at its boundary (CanvasEventBoundary.h); tests
// and the self-test hand these values to the same entry points the mouse reaches.
#pragma once

#include <string>

#include "platform/graphics/Geometry.h"

namespace lumatel {

// Alt is Option, Ctrl is Command, Meta is Control.
struct EventModifiers {
  bool shift = false;
  bool option = false;
  bool command = false;
  bool control = false;
  friend bool operator==(const EventModifiers&, const EventModifiers&) = default;
};

// A press, drag, release or move of the left mouse button or a pen.
struct PointerEvent {
  PointF location;
  EventModifiers modifiers;
  int clickCount = 1;  // 2 for the second press of a double click
  bool isTablet = false;
  double pressure = 1;  // a pen's, as given; 1 for the mouse
  double tiltX = 0;     // a pen's, -1 ... 1
  double tiltY = 0;
  double timestamp = 0;  // seconds
  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

// The keys the canvas acts on before reading characters, by the codes its key table uses.
enum class KeyCode {
  other = -1,
  returnKey = 36,
  space = 49,
  backspace = 51,
  escape = 53,
  enter = 76,  // the keypad's
  forwardDelete = 117,
};

struct KeyEvent {
  KeyCode code = KeyCode::other;
  std::string characters;  // lower-cased; Shift still shows ("+" for Shift+=)
  EventModifiers modifiers;
  bool isRepeat = false;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct ScrollEvent {
  PointF location;
  double deltaX = 0;
  double deltaY = 0;     // above 0: the wheel turned away from the user
  bool precise = false;  // deltas in view points (a touchpad), else in wheel notches
  EventModifiers modifiers;
  friend bool operator==(const ScrollEvent&, const ScrollEvent&) = default;
};

// One step of a pinch: the zoom grows by the factor 1 + magnification.
struct MagnifyEvent {
  PointF location;
  double magnification = 0;
  friend bool operator==(const MagnifyEvent&, const MagnifyEvent&) = default;
};

}  // namespace lumatel
