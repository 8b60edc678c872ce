/*
 * Keeps one canvas host filling the widget and gives it a start screen while the model has no
 * sessions.
 */
#include "app/window/CanvasStack.h"

#include "app/canvas/CanvasHost.h"
#include "app/model/LumatelModel.h"
#include "app/window/CanvasSlot.h"
#include "app/window/EmptyState.h"

namespace lumatel {

CanvasStack::CanvasStack(LumatelModel& model, QWidget* parent)
    : ModelView(parent), model_(model), host_(makeCanvasHost(model)) {
  setObjectName("canvasStack");
  host_->setParent(this);
  watch(&model_, &LumatelModel::changed);
  syncNow();
}

EmptyState* CanvasStack::emptyState() const {
  return qobject_cast<EmptyState*>(host_->startScreen());
}

// The key tells only none from some, so opening a second picture leaves it unchanged and calls for
// no new start screen.
QString CanvasStack::structureKey() const {
  return model_.sessions().empty() ? QStringLiteral("start") : QStringLiteral("picture");
}

void CanvasStack::rebuild() {
  host_->setStartScreen(model_.sessions().empty() ? new EmptyState(model_) : nullptr);
}

void CanvasStack::resizeEvent(QResizeEvent* event) {
  ModelView::resizeEvent(event);
  // No layout manages the host, so it is resized by hand.
  host_->setGeometry(rect());
}

}  // namespace lumatel
