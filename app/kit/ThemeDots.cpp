/*
 * Builds a row of round theme swatches on a capsule and keeps their rings in step with the stored
 * theme. A click only writes the dot's id through QaroThemes; no dot remembers being chosen. Every
 * paint asks for the current id again, so the row's listener on UserDefaults has only to repaint
 * the dots. Sizes come from the scale read at construction.
 */
#include "app/kit/ThemeDots.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "app/kit/KitScale.h"
#include "app/kit/Look.h"
#include "app/kit/QaroThemes.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {

ThemeDot::ThemeDot(const QaroTheme& theme, QWidget* parent)
    : KitButton(QString(), QStringLiteral("Theme: ") + theme.name(), parent),
      id_(theme.id()),
      accent_(theme.accent.color()),
      scale_(Kit::scale()) {
  setObjectName(theme.id());
  const int side = static_cast<int>(std::lround(15 * scale_));
  setFixedSize(side, side);
  connect(this, &QAbstractButton::clicked, this, [this] { QaroThemes::setCurrentID(id_); });
}

bool ThemeDot::isSelected() const { return QaroThemes::currentID() == id_; }

void ThemeDot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF area(rect());
  const KitShape swatch = shape();
  // The highlight sits up and left of the middle: at scale 1 the dot is 15 wide, so the gradient
  // starts at (5.25, 4.5) and ends 9 away.
  fillShape(painter, swatch,
            radialGradient(
                area.topLeft() + QPointF(0.35 * area.width(), 0.30 * area.height()), 0, 9 * scale_,
                evenStops({QColor::fromRgbF(1, 1, 1, 0.9f), accent_, withOpacity(accent_, 0.7)})));
  if (isSelected()) {
    strokeInside(painter, swatch, QColor(Qt::white), 2 * scale_);
  } else {
    strokeInside(painter, swatch, QColor::fromRgbF(0, 0, 0, 0.4f), 0.8 * scale_);
  }
}

ThemeDots::ThemeDots(QWidget* parent) : QWidget(parent), scale_(Kit::scale()) {
  auto* row = new QHBoxLayout(this);
  const int across = static_cast<int>(std::lround(8 * scale_));
  const int down = static_cast<int>(std::lround(5 * scale_));
  row->setContentsMargins(across, down, across, down);
  row->setSpacing(static_cast<int>(std::lround(5 * scale_)));
  for (const QaroTheme& theme : QaroThemes::all()) {
    auto* dot = new ThemeDot(theme, this);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    dots_.append(dot);
  }
  // Fixed both ways, so that a roomier parent layout doesn't stretch the capsule beyond its dots.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The rings follow the stored id, whoever writes it.
  connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
    if (key == QaroThemes::key) {
      // All dots are repainted, since one has to lose its ring and another to gain it.
      for (ThemeDot* dot : dots_) dot->update();
    }
  });
}

void ThemeDots::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  const QRectF area(rect());
  const KitShape capsule = KitShape::capsule(area);
  fillShape(painter, capsule, look.well.color());
  strokeInside(painter, capsule, look.rim().over(area), 0.8 * scale_);
}

}  // namespace lumatel
