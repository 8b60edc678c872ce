#include "app/kit/KitScale.h"

#include <QVariant>
#include <QWidget>

namespace lumatel::Kit {
namespace {

// Building happens on the main thread; a scope set there is never seen by another thread.
thread_local double buildingScale = 1.0;

constexpr const char* kHostScaleProperty = "qaroHostScale";

}  // namespace

double scale() { return buildingScale; }

ScaleScope::ScaleScope(double scale) : previous_(buildingScale) { buildingScale = scale; }

ScaleScope::~ScaleScope() { buildingScale = previous_; }

double scaleOf(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    const QVariant value = w->property(kHostScaleProperty);
    if (value.isValid()) return value.toDouble();
    if (w->isWindow()) break;
  }
  return 1.0;
}

void setHostScale(QWidget* host, double scale) { host->setProperty(kHostScaleProperty, scale); }

}  // namespace lumatel::Kit
