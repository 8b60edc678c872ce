// What the main window places in its canvas well: it makes the canvas, hands it to the model
// and keeps it showing the model's current picture, re-showing it only when the current
// session's identifier changes (not on every model change). While no picture is open it shows
// the start screen, centred, over the canvas; files dragged onto the start screen reach the
// canvas's drop as if they had been dropped on the canvas.
//
// It is made again with the window's content on a theme or zoom change; the picture comes back
// as it was, because the zoom and pan live in the session.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/canvas/CanvasWidget.h"

namespace lumatel {

class LumatelModel;

class CanvasHost : public QWidget {
  Q_OBJECT

 public:
  // Builds the canvas at the interface scale in effect, makes it the model's canvas and shows
  // the model's current picture.
  explicit CanvasHost(LumatelModel& model, QWidget* parent = nullptr);

  QPointer<CanvasWidget> canvas() const { return canvas_; }

  // The start screen, taken as a child (a previous one is deleted); none removes it.
  void setStartScreen(QWidget* screen);
  QWidget* startScreen() const { return startScreen_; }

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The canvas follows the current session; the start screen shows while nothing is open.
  void modelChanged();
  void placeStartScreen();

  QPointer<LumatelModel> model_;
  QPointer<CanvasWidget> canvas_;
  QPointer<QWidget> startScreen_;
};

}  // namespace lumatel
