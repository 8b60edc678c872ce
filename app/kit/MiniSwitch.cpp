/*
 * Lays out a label and a track from the widget's current size and paints them with a knob whose
 * place follows the checked state. sizeHint() measures in points and scales at the end, while
 * trackRect() and labelRect() work in pixels. Painting and the cut-text test share labelRect(), so
 * they agree on the room the label has.
 */
#include "app/kit/MiniSwitch.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"
#include "app/kit/Look.h"

namespace lumatel {
namespace {

// The track and the gap to the label, in points.
constexpr double kTrackWidth = 26;
constexpr double kTrackHeight = 15;
constexpr double kGap = 5;

}  // namespace

MiniSwitch::MiniSwitch(const QString& text, const QFont& font, const QString& tooltip,
                       QWidget* parent)
    : QAbstractButton(parent), scale_(Kit::scale()), font_(font) {
  setText(text);
  setToolTip(tooltip);
  setAccessibleName(text);
  setCheckable(true);
  // Reached by Tab only, so a click does not take the focus from another control.
  setFocusPolicy(Qt::TabFocus);
  setFont(font_);
}

// A label of 40 by 14 points asks for 40 + 5 + 26 = 71 by 15 points; at scale 1.5 that is 106.5 by
// 22.5, rounded up to 107 by 23 pixels.
QSize MiniSwitch::sizeHint() const {
  const QSizeF label = textPoints(font_, text(), scale_);
  const double width = label.width() + kGap + kTrackWidth;
  const double height = std::max(label.height(), kTrackHeight);
  return {static_cast<int>(std::ceil(width * scale_)),
          static_cast<int>(std::ceil(height * scale_))};
}

// Held to the right edge and centred vertically, so extra width goes to the label.
QRectF MiniSwitch::trackRect() const {
  const QSizeF track(kTrackWidth * scale_, kTrackHeight * scale_);
  return {QPointF(width() - track.width(), (height() - track.height()) / 2), track};
}

QRectF MiniSwitch::labelRect() const {
  return {0, 0, trackRect().left() - kGap * scale_, static_cast<double>(height())};
}

QStringList MiniSwitch::cutTexts() const {
  const QFontMetricsF metrics(font_);
  const QRectF room = labelRect();
  // The small slack keeps rounding in the measured sizes from reporting a label that fits.
  const bool fits = metrics.horizontalAdvance(text()) <= room.width() + 0.01 &&
                    metrics.height() <= room.height() + 0.01;
  return fits ? QStringList{} : QStringList{text()};
}

void MiniSwitch::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (!isEnabled()) painter.setOpacity(0.5);

  const QRectF track = trackRect();
  painter.setFont(font_);
  painter.setPen(look.text.color());
  painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, text());

  const KitShape capsule = KitShape::capsule(track);
  if (isChecked()) {
    fillShape(painter, capsule, look.accent.color());
    strokeInside(painter, capsule, look.rim().over(track), 0.8 * scale_);
  } else {
    fillShape(
        painter, capsule,
        topToBottom(track, gradientStops({{0, look.deep.color()}, {1, look.raised.color()}})));
    // Off, the track's outline must stand out from the bar behind it on its own.
    strokeInside(painter, capsule, look.controlOutline().color(), std::max(1.0, scale_));
  }

  const double inset = 1.5 * scale_;
  // At scale 1 the knob is 15 - 3 = 12 wide; its left edge sits 1.5 from the track's left while
  // off and 12.5 while on.
  const double knob = track.height() - 2 * inset;
  const double x = isChecked() ? track.right() - inset - knob : track.left() + inset;
  const QRectF disc(x, track.top() + inset, knob, knob);
  // Multiplied, so the fade adds to an opacity already set; the track is painted by now and keeps
  // its own.
  if (isDown()) painter.setOpacity(painter.opacity() * 0.8);
  fillShape(
      painter, KitShape::circle(disc),
      topToBottom(disc, gradientStops({{0, look.metalHi.color()}, {1, look.metalMid.color()}})));
}

}  // namespace lumatel
