/*
 * Paints a text on one line and shortens it when the widget is narrower than that line. measure()
 * keeps the flattened text and its width, from which eliding, painting and the size hint are
 * answered, so it must run after every change of `text_`.
 */
#include "app/kit/ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace lumatel {

QString oneLine(QString text) {
  for (QChar& c : text) {
    if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      c = u' ';
    }
  }
  return text;
}

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, LookColor Look::*color,
                         QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color) {
  setFont(font_);
  measure();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Clicks go to whatever lies beneath, so a label placed on a button does not block it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(text_);
}

void ElidedLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  const int before = lineWidth_;
  measure();
  setAccessibleName(text_);
  if (lineWidth_ != before) updateGeometry();
  update();
}

// Measures with `font_`, the font paintEvent draws with, so the width agrees with the drawn text
// whatever the widget's own font becomes.
void ElidedLabel::measure() {
  line_ = oneLine(text_);
  lineWidth_ = QFontMetrics(font_).horizontalAdvance(line_);
}

QString ElidedLabel::shownText() const {
  // A text that fits is shown as it is, without laying it out a second time to find that.
  if (!isElided()) return line_;
  return QFontMetrics(font_).elidedText(line_, Qt::ElideRight, width());
}

QStringList ElidedLabel::cutTexts() const {
  return isElided() ? QStringList{line_} : QStringList{};
}

QSize ElidedLabel::sizeHint() const { return {lineWidth_ + 1, QFontMetrics(font_).height()}; }

// The zero width lets a layout squeeze the label below its hint.
QSize ElidedLabel::minimumSizeHint() const { return {0, QFontMetrics(font_).height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font_);
  painter.setPen((Look::current().*color_).color());
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace lumatel
