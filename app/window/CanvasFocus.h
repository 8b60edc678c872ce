// Keeps the keyboard on the canvas, as a Mac window keeps its canvas the first responder, so
// the one-key shortcuts work without a click on the picture. The canvas takes the keys when the
// window comes to the front again (after a sheet, an alert, the help, a file panel or another
// program), when a sheet or an alert closes, when a picture opens or another one is chosen, and
// when Return or Escape ends the editing of one of the window's text fields (only Escape in a
// text editor of several lines, where Return starts a new line). Otherwise a text field being
// edited keeps its keys. The main view itself gives the canvas the keys when it comes on screen
// and when another panel tab is chosen.
#pragma once

#include <QObject>

namespace lumatel {

class LumatelModel;
class MainWindow;

class CanvasFocus : public QObject {
  Q_OBJECT

 public:
  CanvasFocus(MainWindow& window, LumatelModel& model);

  // The canvas takes the keyboard, unless `keepText` and a text field of the window has it.
  void give(bool keepText);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainWindow& window_;
  LumatelModel& model_;
};

}  // namespace lumatel
