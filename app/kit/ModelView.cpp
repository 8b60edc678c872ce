/*
 * Turns change signals into queued syncs, each of which rebuilds the structure if its key changed
 * and then shows the values. The bindings and the list of held sliders are shared between these
 * steps.
 */
#include "app/kit/ModelView.h"

#include <QAbstractSlider>

#include "app/kit/KitScale.h"

namespace lumatel {

ModelSyncing::ModelSyncing(QObject* context) : context_(context), scale_(Kit::scale()) {}

ModelSyncing::~ModelSyncing() {
  // The connections name the context as receiver, which outlives this part of the object.
  for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
}

void ModelSyncing::requestSync() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      context_,
      [this] {
        if (pending_) syncNow();
      },
      Qt::QueuedConnection);
}

void ModelSyncing::syncNow() {
  // Cleared first, so a request made during the sync queues another one.
  pending_ = false;
  const Kit::ScaleScope scope(scale_);
  const QString key = structureKey();
  if (!built_ || key != key_) {
    built_ = true;
    key_ = key;
    // Dropped before rebuild() so that old bindings do not pile up beside the new ones.
    builtBindings_.clear();
    ++rebuilds_;
    rebuilding_ = true;
    rebuild();
    rebuilding_ = false;
  }
  syncValuesNow();
}

void ModelSyncing::syncValuesNow() {
  held_.clear();
  // A context that is no widget has no sliders to look for, so the list stays empty.
  if (auto* self = qobject_cast<QWidget*>(context_)) {
    for (QAbstractSlider* slider : self->findChildren<QAbstractSlider*>()) {
      if (slider->isSliderDown()) held_.emplace_back(slider);
    }
  }
  ++valueSyncs_;
  syncValues();
  // Outside a value sync the list is empty, and isInUse() then goes by focus alone.
  held_.clear();
}

void ModelSyncing::syncValues() {
  for (const auto* list : {&lastingBindings_, &builtBindings_}) {
    for (const BoundValue& bound : *list) {
      showIn(bound.control.data(), [&](QWidget*) { bound.show(); });
    }
  }
}

void ModelSyncing::bindValue(QWidget* control, std::function<void()> show) {
  (rebuilding_ ? builtBindings_ : lastingBindings_).push_back({control, std::move(show)});
}

bool ModelSyncing::isInUse(const QWidget* control) const {
  const auto holds = [control](const QWidget* widget) {
    return widget != nullptr && (widget == control || control->isAncestorOf(widget));
  };
  if (holds(control->window()->focusWidget())) return true;
  for (const QPointer<QAbstractSlider>& slider : held_) {
    if (holds(slider.data())) return true;
  }
  return false;
}

ModelView::ModelView(QWidget* parent) : QWidget(parent), ModelSyncing(this) {}

ModelObject::ModelObject(QObject* parent) : QObject(parent), ModelSyncing(this) {}

}  // namespace lumatel
