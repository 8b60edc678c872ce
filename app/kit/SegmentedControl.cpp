/*
 * Lays out equal segments in one row, paints them and turns clicks and arrow keys into writes
 * through the binding. Painting, hit testing, tooltips and text cutting all take their frames from
 * segmentRect(), so they agree to the pixel. Mouse and keyboard both end in choose(), which writes
 * the value, asks for a repaint and then emits the signal. The scale and the font are fixed at
 * construction, and text is measured with the same font it is drawn in.
 */
#include "app/kit/SegmentedControl.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"
#include "app/kit/KitScale.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/Look.h"

namespace lumatel {
namespace {

constexpr double kHeight = 24;         // points
constexpr double kTextPadding = 12;    // left and right of a text segment
constexpr double kSymbolSide = 13;     // a symbol segment's glyph
constexpr double kSymbolSegment = 34;  // a symbol segment's natural width
constexpr double kInset = 2;           // between the track and the lit segment

}  // namespace

SegmentedControl::SegmentedControl(Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      scale_(Kit::scale()),
      font_(qaFont(11.5, FontWeight::semibold, scale_)) {
  // Focus comes by the Tab key only; a click chooses a segment without taking focus from another
  // control.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  if (options_.width) {
    // The requested width gives way to the texts: it is used only when it is at least
    // leastTextWidth().
    setFixedSize(std::max(Kit::pixels(*options_.width, scale_), leastTextWidth()),
                 Kit::pixels(kHeight, scale_));
  } else {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(Kit::pixels(kHeight, scale_));
  }
}

// When several segments share a value, the first one counts as selected. Without a getter there is
// no selection.
std::optional<int> SegmentedControl::selectedIndex() const {
  if (!options_.value.get) return std::nullopt;
  const int value = options_.value.get();
  for (std::size_t i = 0; i < options_.segments.size(); ++i) {
    if (options_.segments[i].value == value) return static_cast<int>(i);
  }
  return std::nullopt;
}

int SegmentedControl::leastTextWidth() const {
  const QFontMetricsF metrics(font_);
  double widest = 0;
  for (const Segment& segment : options_.segments) {
    if (segment.symbol.empty()) widest = std::max(widest, metrics.horizontalAdvance(segment.text));
  }
  // The padding added below is the inset that shownText() takes off again, so a text that fits
  // here is not cut there. With a widest text of 40.2 pixels at scale 1, a segment needs 44.2,
  // rounded up to 45, and three segments need 135. The tiny 1e-6 keeps a floating-point error just
  // above a whole number from costing an extra pixel.
  if (widest == 0) return 0;
  // Whole pixels per segment: the segments share the width in whole pixels.
  const int segment = static_cast<int>(std::ceil(widest + 2 * kInset * scale_ - 1e-6));
  return segment * static_cast<int>(options_.segments.size());
}

QSize SegmentedControl::sizeHint() const {
  // setFixedSize() in the constructor made the minimum size equal to the fixed one.
  if (options_.width) return minimumSize();
  double widest = 0;
  for (const Segment& segment : options_.segments) {
    const double natural = segment.symbol.empty()
                               ? textPoints(font_, segment.text, scale_).width() + 2 * kTextPadding
                               : kSymbolSegment;
    widest = std::max(widest, natural);
  }
  // Every segment gets the room of the widest, so one long text widens them all: 60 points and
  // three segments make 180 points.
  return {Kit::pixels(widest * static_cast<double>(options_.segments.size()), scale_),
          Kit::pixels(kHeight, scale_)};
}

QRect SegmentedControl::segmentRect(int index) const {
  const int count = static_cast<int>(options_.segments.size());
  if (index < 0 || index >= count) return {};
  // Whole pixels, the remainder spread from the left, so the segments tile the width exactly.
  const int left = width() * index / count;
  // The right edge uses the formula of the next segment's left edge, so there is no gap or
  // overlap. A width of 100 in three segments has edges at 0, 33, 66 and 100.
  const int right = width() * (index + 1) / count;
  return {left, 0, right - left, height()};
}

// Returns -1 outside the control, which choose() and the tooltip code both accept as no segment.
int SegmentedControl::segmentAt(QPoint position) const {
  if (!rect().contains(position)) return -1;
  const int count = static_cast<int>(options_.segments.size());
  for (int i = 0; i < count; ++i) {
    if (segmentRect(i).contains(position)) return i;
  }
  return -1;
}

QString SegmentedControl::shownText(int index) const {
  // at() throws on a bad index, so the caller must pass an existing segment.
  const QString& text = options_.segments.at(static_cast<std::size_t>(index)).text;
  const double room = std::max(0.0, segmentRect(index).width() - 2 * kInset * scale_);
  return QFontMetricsF(font_).elidedText(text, Qt::ElideRight, room);
}

QStringList SegmentedControl::cutTexts() const {
  QStringList cut;
  for (std::size_t i = 0; i < options_.segments.size(); ++i) {
    const Segment& segment = options_.segments[i];
    if (segment.symbol.empty() && shownText(static_cast<int>(i)) != segment.text) {
      cut.append(segment.text);
    }
  }
  return cut;
}

void SegmentedControl::choose(int index) {
  // Also drops the -1 of a click that hit no segment.
  if (index < 0 || index >= static_cast<int>(options_.segments.size())) return;
  const int value = options_.segments[static_cast<std::size_t>(index)].value;
  // The value is written before the signal, so a listener that reads the binding finds the new
  // choice. Choosing the lit segment again writes and emits once more.
  if (options_.value.set) options_.value.set(value);
  update();
  Q_EMIT activated(value);
}

bool SegmentedControl::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = segmentAt(help->pos());
    const QString text =
        index >= 0 ? options_.segments[static_cast<std::size_t>(index)].help : QString();
    // A segment without help hides the tooltip a neighbour may have left open.
    if (text.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), text, this, segmentRect(index));
    }
    return true;
  }
  return QWidget::event(event);
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  choose(segmentAt(event->position().toPoint()));
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
  const int count = static_cast<int>(options_.segments.size());
  // With no selection, current is -1: Right then chooses segment 0 and Left does nothing here. At
  // either end the key goes to the base class instead of wrapping round.
  const int current = selectedIndex().value_or(-1);
  if (event->key() == Qt::Key_Left && current > 0) {
    choose(current - 1);
  } else if (event->key() == Qt::Key_Right && current + 1 < count) {
    choose(current + 1);
  } else {
    QWidget::keyPressEvent(event);
  }
}

void SegmentedControl::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  const KitShape track = KitShape::roundedRect(area, 7 * scale_);
  fillShape(painter, track, look.well.color());
  strokeInside(painter, track, look.rim().over(area), 0.8 * scale_);

  // Read once per paint, so the whole row is drawn from one choice.
  const std::optional<int> selected = selectedIndex();
  const int count = static_cast<int>(options_.segments.size());
  for (int i = 0; i < count; ++i) {
    const Segment& segment = options_.segments[static_cast<std::size_t>(i)];
    const QRectF frame(segmentRect(i));
    const bool lit = selected == i;
    // A hairline belongs to the left edge of a segment and is left out on both sides of the lit
    // one. With four segments and index 1 lit, only the line between 2 and 3 is drawn; with none
    // lit, all three are.
    if (lit) {
      const KitShape glow = KitShape::roundedRect(
          frame.adjusted(kInset * scale_, kInset * scale_, -kInset * scale_, -kInset * scale_),
          5.5 * scale_);
      fillShape(painter, glow, look.accentGlow().over(glow.rect));
    } else if (i > 0 && selected != i - 1) {
      // A hairline between two unlit neighbours.
      const double x = frame.left();
      painter.fillRect(QRectF(x - 0.5 * scale_, frame.top() + 6 * scale_, 1 * scale_,
                              frame.height() - 12 * scale_),
                       (look.metalMid * 0.4).color());
    }
    const QColor ink = lit ? QColor(Qt::white) : look.text.color();
    if (!segment.symbol.empty()) {
      const double side = kSymbolSide * scale_;
      const QRectF box(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
      drawSymbol(painter, segment.symbol, box, ink);
    } else {
      painter.setFont(font_);
      painter.setPen(ink);
      painter.drawText(frame, Qt::AlignCenter, shownText(i));
    }
  }
  // Drawn last so that the lit segment does not cover the focus ring.
  if (hasFocus()) {
    strokeInside(painter, track, look.accent.color(), 1.5 * scale_);
  }
}

}  // namespace lumatel
