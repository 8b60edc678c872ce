/*
 * Lays out two step buttons around a percentage that follows the stored zoom. The buttons only
 * call QaZoom and leave the label alone; the text is renewed when UserDefaults reports a change to
 * the zoom key, so a change made elsewhere shows up in the same way.
 */
#include "app/kit/ZoomControl.h"

#include <QHBoxLayout>
#include <cmath>

#include "app/kit/KitFonts.h"
#include "app/kit/LookText.h"
#include "app/kit/MiniRound.h"
#include "app/kit/QaZoom.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {

QString ZoomControl::percentText() {
  // Rounded, not cut off: 1.15 * 100 comes out just under 115 in binary and would otherwise show
  // as 114%.
  return QString::number(std::lround(QaZoom::clamp(QaZoom::value()) * 100)) + QLatin1Char('%');
}

ZoomControl::ZoomControl(QWidget* parent) : QWidget(parent) {
  const double scale = Kit::scale();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(std::lround(6 * scale)));
  smaller_ = new MiniRound({.symbol = "minus.magnifyingglass",
                            .help = QStringLiteral("Smaller interface"),
                            .action = [] { QaZoom::stepDown(); }});
  percent_ = new LookText(percentText(), kitFont(FontDesign::monospaced, 11, FontWeight::bold),
                          &Look::text);
  // A fixed width keeps the bigger button from shifting when the text gains a digit, as from 95%
  // to 100%.
  percent_->setFixedWidth(static_cast<int>(std::lround(40 * scale)));
  bigger_ = new MiniRound({.symbol = "plus.magnifyingglass",
                           .help = QStringLiteral("Bigger interface"),
                           .action = [] { QaZoom::stepUp(); }});
  row->addWidget(smaller_, 0, Qt::AlignVCenter);
  row->addWidget(percent_, 0, Qt::AlignVCenter);
  row->addWidget(bigger_, 0, Qt::AlignVCenter);
  connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
    if (key == QaZoom::key) percent_->setShownText(percentText());
  });
}

QString ZoomControl::shownText() const { return percent_->shownText(); }

}  // namespace lumatel
