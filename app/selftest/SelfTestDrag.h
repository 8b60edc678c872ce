// One synthesized left-button drag handed straight to a view's three mouse handlers, as the
// canvas receives real drags from its event boundary: a press at the start, `steps` drag
// events along the straight line, the last exactly at the end, and a release there. Every event
// has click count 1, pressure 1 and a fresh timestamp from the monotonic clock. The points are
// view points, as the boundary delivers them.
#pragma once

#include <algorithm>
#include <chrono>

#include "app/canvas/CanvasEvents.h"
#include "platform/graphics/Geometry.h"

namespace lumatel::LumatelSelfTest {

// Seconds on the monotonic clock, the time base of event timestamps.
inline double eventTime() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline PointerEvent syntheticPointer(PointF location, const EventModifiers& flags) {
  PointerEvent event;
  event.location = location;
  event.modifiers = flags;
  event.clickCount = 1;
  event.pressure = 1.0;
  event.timestamp = eventTime();
  return event;
}

// View is anything with mouseDown, mouseDragged and mouseUp taking a PointerEvent (the canvas
// widget, or a fake in tests). Fewer than one step counts as one.
template <class View>
void drag(View& view, PointF from, PointF to, int steps, const EventModifiers& flags = {}) {
  const int count = std::max(1, steps);
  view.mouseDown(syntheticPointer(from, flags));
  for (int i = 1; i <= count; ++i) {
    const PointF at = i == count ? to
                                 : PointF{from.x + (to.x - from.x) * i / count,
                                          from.y + (to.y - from.y) * i / count};
    view.mouseDragged(syntheticPointer(at, flags));
  }
  view.mouseUp(syntheticPointer(to, flags));
}

}  // namespace lumatel::LumatelSelfTest
