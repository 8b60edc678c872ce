/*
 * Keeps the zoom factor in the user defaults and scrolls areas back to their corner. Reading and
 * writing both pass through clamp(), so callers get a factor within the limits whatever number is
 * stored. Setting the factor only stores it; a view that depends on it has to watch the defaults.
 */
#include "app/kit/QaZoom.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/foundation/UserDefaults.h"

namespace lumatel::QaZoom {

double clamp(double value) {
  if (std::isnan(value)) return 1.0;
  if (std::isinf(value)) return value > 0 ? max : min;
  // Rounding also removes the small binary errors that repeated steps of 0.15 would add up.
  const double rounded = std::round(value * 100) / 100;
  return std::min(std::max(rounded, min), max);
}

double value() {
  const double stored = UserDefaults::standard().number(key);
  if (stored == 0 || !std::isfinite(stored)) return 1.0;
  return clamp(stored);
}

void setValue(double value) { UserDefaults::standard().setNumber(key, clamp(value)); }

// From 1.95 a step reaches 2.1 and is cut to 2.0; the next step down then gives 1.85, not 1.95.
void stepUp() { setValue(value() + step); }

void stepDown() { setValue(value() - step); }

QString levelTitle(int percent) { return QString::number(percent) + QLatin1Char('%'); }

Scheduler timerScheduler() {
  return [](int delayMs, QObject* context, std::function<void()> work) {
    QTimer::singleShot(delayMs, context, std::move(work));
  };
}

void scrollHome(QScrollArea* area, const Scheduler& schedule) {
  if (area == nullptr) return;
  // The QPointer turns null when the area is deleted, so a late run returns early. Each scheduled
  // call holds its own copy of this lambda, which outlives the function.
  const auto home = [area = QPointer<QScrollArea>(area)] {
    if (!area) return;
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->minimum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
  };
  home();
  for (int delay : {0, 150, 400, 900, 1600}) schedule(delay, area, home);
}

}  // namespace lumatel::QaZoom
