/*
 * Draws the logo badge from a set of measures computed afresh for each use. The paint event and
 * the shadow both take their disc from geometry, so they agree on its outline. The widget only
 * reports its shadow; the surface around it paints that, and watch keeps it up to date.
 */
#include "app/kit/LogoBadge.h"

#include <QPainter>
#include <cmath>

#include "app/kit/KitPainters.h"
#include "app/kit/KitScale.h"
#include "app/kit/Look.h"

namespace lumatel {

// At size 40 and scale 1 the glow is inset by 4.4, so it is 31.2 wide and its centre lies at about
// (17.5, 16.3), up and left of the disc's middle.
LogoBadge::Geometry LogoBadge::geometry(double size, double scale) {
  const double s = size * scale;
  const QRectF disc(0, 0, s, s);
  Geometry g;
  g.disc = disc;
  g.glow = disc.adjusted(0.11 * s, 0.11 * s, -0.11 * s, -0.11 * s);
  g.glowCentre = g.glow.topLeft() + QPointF(0.42 * g.glow.width(), 0.38 * g.glow.height());
  g.glowStartRadius = 1 * scale;
  g.glowEndRadius = 0.42 * s;
  // The cards climb from lower left to upper right, 2.8 pixels a step at size 40, while their
  // opacity rises through 0.18, 0.34 and 0.5.
  for (int i = 0; i < 3; ++i) {
    const QPointF centre = disc.center() + QPointF((i - 1) * 0.07 * s, (1 - i) * 0.07 * s);
    const QSizeF cardSize(0.34 * s, 0.26 * s);
    g.cards[i] =
        Card{QRectF(centre - QPointF(cardSize.width() / 2, cardSize.height() / 2), cardSize),
             centre,
             0.06 * s,
             -12,
             0.18 + 0.16 * i,
             0.7 * scale};
  }
  g.highlight = disc.adjusted(0.12 * s, 0.12 * s, -0.12 * s, -0.12 * s);
  g.rimWidth = 1.2 * scale;
  return g;
}

LogoBadge::LogoBadge(double size, QWidget* parent)
    : QWidget(parent), size_(size), scale_(Kit::scale()) {
  const int side = static_cast<int>(std::lround(size * scale_));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  watch(this);
}

// This is the widget's fixed size in device pixels, not the points kept in size_.
QSize LogoBadge::sizeHint() const { return size(); }

std::vector<CastShadow> LogoBadge::castShadows() const {
  const Geometry g = geometry(size_, scale_);
  return {{KitShape::circle(g.disc).path(),
           {QColor::fromRgbF(0, 0, 0, 0.5f), 3 * scale_, QPointF(0, 2 * scale_)}}};
}

void LogoBadge::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  const Geometry g = geometry(size_, scale_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  fillShape(painter, KitShape::circle(g.disc), look.chrome().over(g.disc));
  fillShape(painter, KitShape::circle(g.glow),
            radialGradient(g.glowCentre, g.glowStartRadius, g.glowEndRadius,
                           evenStops({(look.accent * 0.95).color(), (look.accent * 0.35).color(),
                                      QColor::fromRgbF(0, 0, 0, 0.9f)})));
  for (const Card& card : g.cards) {
    painter.save();
    // Moving to the centre, turning and moving back rotates the card in place; a bare rotate would
    // swing it about the widget's corner.
    painter.translate(card.centre);
    painter.rotate(card.angleDegrees);
    painter.translate(-card.centre);
    const KitShape shape = KitShape::roundedRect(card.rect, card.cornerRadius);
    fillShape(painter, shape, QColor::fromRgbF(1, 1, 1, static_cast<float>(card.fillOpacity)));
    strokeInside(painter, shape, QColor::fromRgbF(1, 1, 1, 0.8f), card.borderWidth);
    painter.restore();
  }
  fillShape(painter, KitShape::circle(g.highlight),
            topToCentre(g.highlight, gradientStops({{0, QColor::fromRgbF(1, 1, 1, 0.55f)},
                                                    {1, Qt::transparent}})));
  strokeInside(painter, KitShape::circle(g.disc), look.rim().over(g.disc), g.rimWidth);
}

}  // namespace lumatel
