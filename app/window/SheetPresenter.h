// Presents the model's sheet over the main window: while `sheet` holds a value, a window-modal
// dialog shows that sheet's content; a value with another id replaces it, none closes it.
// However the user dismisses the dialog (Escape, its close button), the sheet's own cancel
// action runs, so a live preview is reverted, and the model's sheet ends as none.
//
// It belongs to the window, not to the window's content, so a sheet outlives the kit's
// rebuilds of the content on theme and zoom changes.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

namespace lumatel {

class LumatelModel;
struct Sheet;

class SheetPresenter : public QObject {
  Q_OBJECT

 public:
  // What a dialog shows for a sheet and what it runs on a dismissal and on Return (either may
  // be empty).
  struct Content {
    QWidget* widget = nullptr;
    std::function<void()> cancel;
    std::function<void()> confirm;
  };
  using Factory = std::function<Content(LumatelModel&, const Sheet&)>;

  // The sheet host's content, its window title and actions.
  static Factory hostFactory();

  // Follows the model's sheet from now on (and shows the one it holds, on the next turn).
  SheetPresenter(LumatelModel& model, QWidget* window, Factory factory = hostFactory());

  // The open sheet's dialog, or null; and the id it shows.
  QDialog* dialog() const { return dialog_; }
  const std::string& shownID() const { return shownID_; }

  // Called with the dialog just before it closes, so what stands on it can move.
  std::function<void(QWidget* closing)> beforeClose;

 private:
  void present();
  void dismissed();
  void close();

  LumatelModel& model_;
  QWidget* window_;
  Factory factory_;
  QPointer<QDialog> dialog_;
  std::string shownID_;
  Content shown_;
};

}  // namespace lumatel
