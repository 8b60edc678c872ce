/*
 * Splits text into paragraphs, wraps each with its own QTextLayout and stacks the lines downward
 * until one no longer fits. The constructor does all the measuring and stores each kept line's
 * box, which the size getters and draw() then rely on. Drawing only shifts each line for
 * alignment, culls it against the device and paints it.
 */
#include "platform/text/TextLines.h"

#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "platform/text/QtFont.h"
#include "platform/text/TextFrame.h"

namespace lumatel {
namespace {

// Infinities take the fallback too, not the nearest bound: an infinite kern gives 0, not 10,000.
double bounded(double value, double low, double high, double otherwise) {
  if (!std::isfinite(value)) return otherwise;
  return std::clamp(value, low, high);
}

// The paragraphs of the text: LF, CR and CRLF end one. A break at the very end starts no new
// line of its own.
std::vector<QString> paragraphsOf(const QString& text) {
  std::vector<QString> paragraphs;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\n' && c != u'\r') continue;
    paragraphs.push_back(text.mid(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // "ab\n" gives just "ab", while empty text still gives one empty paragraph and so has a line's
  // height.
  if (start < text.size() || paragraphs.empty()) paragraphs.push_back(text.mid(start));
  return paragraphs;
}

QColor toQColor(const Color& color) {
  // Written so that NaN fails the first comparison and becomes 0.
  const auto unit = [](double v) { return static_cast<float>(v > 0 ? (v < 1 ? v : 1) : 0); };
  return QColor::fromRgbF(unit(color.r), unit(color.g), unit(color.b), unit(color.a));
}

}  // namespace

TextLines::TextLines(const AttributedString& text, double wrapWidth, double maxHeight,
                     bool subpixelAntialiasing)
    : alignment_(text.paragraphStyle.alignment),
      color_(toQColor(text.foregroundColor)),
      fontSize_(text.font.size) {
  QFont font = toQFont(text.font, subpixelAntialiasing);
  font.setLetterSpacing(QFont::AbsoluteSpacing, bounded(text.kern, -10'000, 10'000, 0));
  const double multiple = bounded(text.paragraphStyle.lineHeightMultiple, 0.01, 100, 1);
  // NaN also fails the test and gets the maximum width.
  const double lineWidth =
      wrapWidth > 0 ? std::min(wrapWidth, kMaxTextLineWidth) : kMaxTextLineWidth;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  double top = 0;
  bool full = false;
  for (const QString& paragraph : paragraphsOf(QString::fromUtf8(text.string))) {
    auto layout = std::make_unique<QTextLayout>(paragraph, font);
    layout->setTextOption(option);
    // Keeps the shaped glyphs after endLayout(), which would otherwise discard them before draw()
    // needs them.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
      line.setLineWidth(lineWidth);
      const double natural = line.ascent() + line.descent() + line.leading();
      const double height = natural * multiple;
      if (top + height > maxHeight) {
        full = true;
        break;
      }
      // A natural height of 40 at multiple 2 gives a box of 80 with the glyphs starting 40 down;
      // below 1 the offset is negative and lines may overlap.
      line.setPosition(QPointF(0, top + height - natural));
      lines_.push_back({line, line.naturalTextWidth(), top, height});
      width_ = std::max(width_, line.naturalTextWidth());
      top += height;
    }
    layout->endLayout();
    // Each QTextLine refers into its layout, so the layout must outlive lines_, even when the
    // paragraph was cut short.
    paragraphs_.push_back(std::move(layout));
    if (full) break;
  }
  height_ = top;
}

void TextLines::draw(QPainter& painter, QPointF origin, double alignWidth) const {
  // Share of the spare width put left of a line: 60 wide in 200 starts at 70 centred, 140
  // right-aligned.
  const double share = alignment_ == TextAlignment::center  ? 0.5
                       : alignment_ == TextAlignment::right ? 1.0
                                                            : 0.0;
  const QRectF device(0, 0, painter.device()->width(), painter.device()->height());
  const QTransform world = painter.worldTransform();
  painter.setPen(color_);
  for (const Line& line : lines_) {
    const double x = origin.x() + share * (alignWidth - line.width);
    // Glyphs may reach beyond their line's box (accents, italic overhangs), never by a size.
    const QRectF reach(x - fontSize_, origin.y() + line.top - fontSize_, line.width + 2 * fontSize_,
                       line.height + 2 * fontSize_);
    const QRectF mapped = world.mapRect(reach);
    if (!std::isfinite(mapped.x()) || !std::isfinite(mapped.y()) ||
        !std::isfinite(mapped.width()) || !std::isfinite(mapped.height()) ||
        !mapped.intersects(device)) {
      continue;
    }
    // The offset travels in the painter's transform, never in the layout's fixed-point numbers.
    painter.setWorldTransform(QTransform::fromTranslate(x, origin.y()) * world);
    // Drawn at zero because the line's own position already holds its vertical offset.
    line.line.draw(&painter, QPointF(0, 0));
    // Restored so that offsets don't add up from line to line.
    painter.setWorldTransform(world);
  }
}

}  // namespace lumatel
