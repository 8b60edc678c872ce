/*
 * Measures a text in its font, adds padding, and paints it between two hooks that subclasses fill.
 * Size hints, the wrapped height and the cut-text test use the same font and padding as the
 * painting, so they describe what is drawn. Changes to the text or to wrapping ask the layout for
 * new room, whereas a new alignment only repaints.
 */
#include "app/kit/PaintedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"

namespace lumatel {

PaintedText::PaintedText(const QString& text, const QString& shown, const QFont& font,
                         const QMarginsF& padding, QWidget* parent)
    : QWidget(parent), shown_(shown), font_(font), padding_(padding), scale_(Kit::scale()) {
  setAccessibleName(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PaintedText::setShownText(const QString& shown) {
  // An unchanged text costs no new layout or repaint.
  if (shown == shown_) return;
  shown_ = shown;
  updateGeometry();
  update();
}

void PaintedText::setTextAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

QSize PaintedText::sizeHint() const {
  const QSizeF text = textPoints(font_, shown_, scale_);
  return Kit::pixelsHolding(QSizeF(text.width() + padding_.left() + padding_.right(),
                                   text.height() + padding_.top() + padding_.bottom()),
                            scale_);
}

// While wrapping, the width can shrink to the longest word plus padding. The height stays that of
// one line; heightForWidth() tells the layout how much more a given width needs.
QSize PaintedText::minimumSizeHint() const {
  const QSize line = sizeHint();
  if (!wraps_) return line;
  const QMarginsF pad = paddingPixels();
  return {static_cast<int>(std::ceil(widestWord(font_, shown_) + pad.left() + pad.right())),
          line.height()};
}

void PaintedText::setWrapping(bool wraps) {
  if (wraps == wraps_) return;
  wraps_ = wraps;
  // A layout gives a widget with a fixed vertical policy no more than its one-line height.
  QSizePolicy policy = sizePolicy();
  if (wraps) policy.setVerticalPolicy(QSizePolicy::Preferred);
  // Without this flag in the policy, layouts would not ask for heightForWidth().
  policy.setHeightForWidth(wraps);
  setSizePolicy(policy);
  updateGeometry();
  update();
}

double PaintedText::linesHeight(double width) const {
  return wraps_ ? wrappedHeight(font_, shown_, width) : QFontMetricsF(font_).height();
}

int PaintedText::heightForWidth(int width) const {
  if (!wraps_) return sizeHint().height();
  const QMarginsF pad = paddingPixels();
  const double lines = linesHeight(width - pad.left() - pad.right());
  // Never less than the one-line hint. The tiny subtraction stops rounding noise from costing a
  // pixel: 28 of lines and 6 of padding summing to 34.0000001 give 34, not 35.
  return std::max(sizeHint().height(),
                  static_cast<int>(std::ceil(lines + pad.top() + pad.bottom() - 1e-6)));
}

QStringList PaintedText::cutTexts() const {
  if (shown_.isEmpty()) return {};
  const QRectF room = QRectF(rect()).marginsRemoved(paddingPixels());
  const QFontMetricsF metrics(font_);
  // Wrapped lines break at spaces, so only a word wider than the room is cut sideways; too many
  // lines show up in the height.
  const double width = wraps_ ? widestWord(font_, shown_) : metrics.horizontalAdvance(shown_);
  const double height = linesHeight(room.width());
  // A hair over counts as fitting: measuring rounds in the last bits.
  constexpr double kHair = 0.01;
  const bool fits = width <= room.width() + kHair && height <= room.height() + kHair;
  return fits ? QStringList{} : QStringList{shown_};
}

void PaintedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  paintBehind(painter, area);
  painter.setFont(font_);
  painter.setPen(textColor());
  painter.drawText(area.marginsRemoved(paddingPixels()), alignment_ | textFlags(), shown_);
  paintInFront(painter, area);
}

}  // namespace lumatel
