/*
 * Ties the canvas widget to the model. The constructor builds the canvas, gives each side the
 * other, shows the current picture and then listens for model changes. From there modelChanged
 * switches or clears the canvas when the current session differs from the one shown. The canvas
 * fills the host, and the start screen, when set, is centred over it.
 */
#include "app/canvas/CanvasHost.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QResizeEvent>

#include "app/model/LumatelModel.h"

namespace lumatel {

CanvasHost::CanvasHost(LumatelModel& model, QWidget* parent)
    : QWidget(parent), model_(&model), canvas_(new CanvasWidget(this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Drops over the start screen come here and go on to the canvas.
  setAcceptDrops(true);
  canvas_->setModel(&model);
  model.setCanvas(canvas_->view());
  if (const DocSessionPtr current = model.current()) canvas_->showSession(current);
  connect(&model, &LumatelModel::changed, this, &CanvasHost::modelChanged);
}

void CanvasHost::modelChanged() {
  if (!model_ || !canvas_) return;
  const DocSessionPtr& shown = canvas_->session();
  const std::optional<Uuid> shownID = shown ? std::optional<Uuid>(shown->id()) : std::nullopt;
  // shownID is none while nothing is shown, so the first picture to open counts as a change.
  if (shownID != model_->currentID()) {
    if (const DocSessionPtr current = model_->current()) {
      canvas_->showSession(current);
    } else {
      canvas_->clear();
    }
  }
  if (startScreen_) startScreen_->setVisible(model_->sessions().empty());
}

void CanvasHost::setStartScreen(QWidget* screen) {
  // Setting the same screen again must not delete it, hence the comparison.
  if (startScreen_ && startScreen_ != screen) delete startScreen_;
  startScreen_ = screen;
  if (!screen) return;
  screen->setParent(this);
  screen->raise();
  screen->setVisible(model_ && model_->sessions().empty());
  placeStartScreen();
}

void CanvasHost::placeStartScreen() {
  if (!startScreen_) return;
  // Never larger than the host. A widget without a size hint reports -1 by -1, which expandedTo
  // raises to 0 by 0.
  const QSize natural = startScreen_->sizeHint().boundedTo(size()).expandedTo({0, 0});
  QRect place(QPoint(0, 0), natural);
  place.moveCenter(rect().center());
  startScreen_->setGeometry(place);
}

QSize CanvasHost::sizeHint() const { return {400, 300}; }

void CanvasHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (canvas_) canvas_->setGeometry(rect());
  placeStartScreen();
}

void CanvasHost::dragEnterEvent(QDragEnterEvent* event) {
  CanvasEventBoundary::acceptFileDrag(*event);
}

void CanvasHost::dragMoveEvent(QDragMoveEvent* event) {
  CanvasEventBoundary::acceptFileDrag(*event);
}

void CanvasHost::dropEvent(QDropEvent* event) {
  // Returning here leaves the event unaccepted, so the drag's source is not told of a copy.
  if (!canvas_ || !canvas_->dropFiles(*event->mimeData())) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

}  // namespace lumatel
