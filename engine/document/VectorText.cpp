// The font, attributed string, box and raster of a text layer. The text is laid out in canvas
// pixels (one point is one pixel) from the box's top-left corner downward, lines aligned within
// the box's width, and the whole box turned about its centre by the rotation.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/document/VectorRender.h"
#include "platform/text/TextFrame.h"

namespace lumatel::VectorRender {
namespace {

// The width measuring wraps at without a box width, and the height it measures within.
constexpr double kUnboundedExtent = 100'000;

// A value bounded to low ... high; not a number gives the lower bound.
double bounded(double value, double low, double high) {
  return value > low ? std::min(value, high) : low;
}

bool hasBoxWidth(const TextSpec& spec) { return spec.boxWidth > 0; }

SizeF boxSize(const TextSpec& spec, const AttributedString& text) {
  const double wrapWidth = hasBoxWidth(spec) ? spec.boxWidth : kUnboundedExtent;
  const SizeF suggested = suggestFrameSize(text, {wrapWidth, kUnboundedExtent});
  const double width = hasBoxWidth(spec) ? spec.boxWidth : suggested.width;
  return {std::ceil(width) + 2, std::ceil(suggested.height) + 2};
}

TextAlignment alignmentOf(TextAlign align) {
  switch (align) {
    case TextAlign::center:
      return TextAlignment::center;
    case TextAlign::right:
      return TextAlignment::right;
    case TextAlign::left:
      break;
  }
  return TextAlignment::left;
}

// The axis-aligned bounds of the box turned by `degrees` about its centre.
RectF turnedBounds(const RectF& box, double degrees) {
  const double theta = degrees * std::numbers::pi / 180;
  const double c = std::fabs(std::cos(theta)), s = std::fabs(std::sin(theta));
  const double w = box.size.width * c + box.size.height * s;
  const double h = box.size.width * s + box.size.height * c;
  const double midX = box.origin.x + box.size.width / 2, midY = box.origin.y + box.size.height / 2;
  return RectF(midX - w / 2, midY - h / 2, w, h);
}

}  // namespace

Font font(const TextSpec& spec) {
  return Font::named(spec.fontFamily, bounded(spec.size, 2, 3000), spec.bold, spec.italic);
}

AttributedString attributed(const TextSpec& spec) {
  AttributedString text;
  text.string = spec.text.empty() ? " " : spec.text;
  text.font = font(spec);
  text.foregroundColor = spec.color.cgColor();
  text.kern = std::isfinite(spec.tracking) ? spec.tracking : 0;
  text.paragraphStyle = {alignmentOf(spec.align), bounded(spec.lineSpacing, 0.5, 4)};
  return text;
}

SizeF textSize(const TextSpec& spec) { return boxSize(spec, attributed(spec)); }

RectF textBounds(const TextSpec& spec) {
  const SizeF size = textSize(spec);
  return RectF(spec.x, spec.y, size.width, size.height);
}

TileSet text(const TextSpec& spec, const TileGrid& grid) {
  const AttributedString string = attributed(spec);
  const SizeF size = boxSize(spec, string);
  const RectF box(spec.x, spec.y, size.width, size.height);
  const RectF covering = spec.rotation == 0 ? box : turnedBounds(box, spec.rotation);
  return drawIntoGrid(grid, covering, [&](BitmapContext& context) {
    if (spec.rotation != 0) {
      const double midX = box.origin.x + box.size.width / 2;
      const double midY = box.origin.y + box.size.height / 2;
      context.translateBy(midX, midY);
      context.rotateBy(spec.rotation * std::numbers::pi / 180);
      context.translateBy(-midX, -midY);
    }
    drawTextFrame(context, string, box);
  });
}

}  // namespace lumatel::VectorRender
