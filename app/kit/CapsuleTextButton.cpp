/*
 * Measures a bold label and its padding, and turns them into size hints, a shape and the text to
 * draw. Until wrapping is let, the size is that of one line. After that, a layout may narrow the
 * button and ask heightForWidth for the height. isWrapped judges the present width, and the flags,
 * the shown label and the cut report all follow it, so they agree on how the label is laid out.
 */
#include "app/kit/CapsuleTextButton.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"

namespace lumatel {

CapsuleTextButton::CapsuleTextButton(const QString& text, bool prominent, bool compact,
                                     Measures regular, Measures small, QWidget* parent)
    : KitButton(text, QString(), parent),
      prominent_(prominent),
      compact_(compact),
      scale_(Kit::scale()),
      measures_(compact ? small : regular),
      font_(qaFont(measures_.fontSize, FontWeight::bold, scale_)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CapsuleTextButton::sizeHint() const {
  const QSizeF label = textPoints(font_, text(), scale_);
  const QSizeF pad = measures_.padding;
  return Kit::pixelsHolding(
      QSizeF(label.width() + 2 * pad.width(), label.height() + 2 * pad.height()), scale_);
}

QSize CapsuleTextButton::minimumSizeHint() const {
  const QSize line = sizeHint();
  if (!wraps_) return line;
  // The 1e-6 keeps rounding noise from adding a pixel: 80.0000001 gives 80, while 80.2 still gives
  // 81.
  const double word = widestWord(font_, text()) + 2 * labelPadding().width();
  return {std::min(line.width(), static_cast<int>(std::ceil(word - 1e-6))), line.height()};
}

void CapsuleTextButton::setWrapping(bool wraps) {
  if (wraps == wraps_) return;
  wraps_ = wraps;
  // A layout gives a widget with a fixed vertical policy no more than its one-line height.
  const QSizePolicy::Policy policyKind = wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed;
  QSizePolicy policy(policyKind, policyKind);
  policy.setHeightForWidth(wraps);
  setSizePolicy(policy);
  updateGeometry();
  update();
}

int CapsuleTextButton::heightForWidth(int width) const {
  const int line = sizeHint().height();
  if (!wraps_) return line;
  const double lines = wrappedHeight(font_, text(), width - 2 * labelPadding().width());
  // Never lower than the one-line button, even when the wrapped text would need less.
  return std::max(line, static_cast<int>(std::ceil(lines + 2 * labelPadding().height() - 1e-6)));
}

bool CapsuleTextButton::isWrapped() const {
  if (!wraps_) return false;
  const double room = width() - 2 * labelPadding().width();
  // Wrapping breaks at spaces only, so it helps only if the longest word fits. Otherwise the label
  // stays on one line and shownLabel shortens it with an ellipsis.
  return QFontMetricsF(font_).horizontalAdvance(text()) > room && widestWord(font_, text()) <= room;
}

KitShape CapsuleTextButton::shape() const {
  const QRectF area(rect());
  // Taller than one line, the corners stay those of the one-line capsule.
  const double line = sizeHint().height();
  if (area.height() <= line) return KitShape::capsule(area);
  // A button whose line height is 28 keeps a radius of 14 however tall it grows.
  return KitShape::roundedRect(area, line / 2);
}

QRectF CapsuleTextButton::labelRect() const {
  const double side = labelPadding().width();
  return QRectF(rect()).adjusted(side, 0, -side, 0);
}

int CapsuleTextButton::labelFlags() const {
  return Qt::AlignCenter | (isWrapped() ? Qt::TextWordWrap : Qt::TextSingleLine);
}

QString CapsuleTextButton::shownLabel() const {
  if (isWrapped()) return text();
  return QFontMetricsF(font_).elidedText(text(), Qt::ElideRight,
                                         width() - 2 * labelPadding().width());
}

QStringList CapsuleTextButton::cutTexts() const {
  if (isWrapped()) {
    const double lines = wrappedHeight(font_, text(), width() - 2 * labelPadding().width());
    const double room = height() - 2 * labelPadding().height();
    // The 0.01 absorbs rounding, so text that exactly fills its height is not reported as cut.
    return lines <= room + 0.01 ? QStringList{} : QStringList{text()};
  }
  return shownLabel() == text() ? QStringList{} : QStringList{text()};
}

}  // namespace lumatel
