#include "app/window/CanvasStack.h"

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

QString CanvasStack::structureKey() const {
  return model_.sessions().empty() ? QStringLiteral("start") : QStringLiteral("picture");
}

void CanvasStack::rebuild() {
  delete empty_;
  if (model_.sessions().empty()) {
    empty_ = new EmptyState(model_, this);
    empty_->show();
  }
  place();
}

void CanvasStack::resizeEvent(QResizeEvent* event) {
  ModelView::resizeEvent(event);
  place();
}

void CanvasStack::place() {
  host_->setGeometry(rect());
  if (empty_) {
    const QSize size = empty_->sizeHint().boundedTo(this->size());
    empty_->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    empty_->raise();
  }
}

}  // namespace lumatel
