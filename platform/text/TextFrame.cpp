/*
 * Measures or draws text by building a TextLines for each call, so calls share no layout and wrap
 * by the same rules.
 */
#include "platform/text/TextFrame.h"

#include <cmath>

#include "platform/graphics/QtInterop.h"
#include "platform/text/TextLines.h"

namespace lumatel {

SizeF suggestFrameSize(const AttributedString& text, SizeF constraints) {
  // A NaN limit would make every "too tall" comparison false and keep all lines; as 0 it keeps
  // none.
  const double maxHeight = std::isnan(constraints.height) ? 0 : constraints.height;
  const TextLines lines(text, constraints.width, maxHeight);
  return {lines.width(), lines.height()};
}

void drawTextFrame(BitmapContext& context, const AttributedString& text, const RectF& frame) {
  if (!std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y) ||
      !std::isfinite(frame.size.width) || !std::isfinite(frame.size.height)) {
    return;
  }
  const TextLines lines(text, frame.size.width, frame.size.height, context.allowsFontSmoothing());
  paintInContext(context, [&](QPainter& painter) {
    lines.draw(painter, QPointF(frame.origin.x, frame.origin.y), frame.size.width);
  });
}

}  // namespace lumatel
