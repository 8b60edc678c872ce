// Presents the model's alerts over the main window, one after another: a message box with the
// alert's title and message and one "OK". Every alert the model raises is taken from its
// signal as it is raised, so several raised in one turn (three unreadable files given on the
// command line) are all shown, in order, rather than only the last. After the last "OK" the
// model's alert is none.
//
// While a modal dialog is open (a sheet), the box stands on it, so it shows above the sheet.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <deque>

#include "app/model/AlertInfo.h"

namespace lumatel {

class LumatelModel;

class AlertPresenter : public QObject {
  Q_OBJECT

 public:
  // Follows the model's alert from now on (and shows the one it holds, on the next turn).
  AlertPresenter(LumatelModel& model, QWidget* window);

  // The box on screen, or null.
  QMessageBox* box() const { return box_; }
  // The alerts not yet dismissed, the one on screen first.
  const std::deque<AlertInfo>& pending() const { return pending_; }

  // `closing` goes away: a box standing on it moves to the window.
  void rehome(QWidget* closing);

 private:
  void take();
  void showFirst();
  void dismissed();

  LumatelModel& model_;
  QWidget* window_;
  std::deque<AlertInfo> pending_;
  QPointer<QMessageBox> box_;
};

}  // namespace lumatel
