// The History tab of the main window's right-hand column: the picture's snapshots (take,
// restore, delete) above its numbered history steps, the current one marked; a click on a step
// jumps to it.
//
// Rows are reused by position: a new step or snapshot adds a row, a dropped one hides the
// last, and any other change (a step merged into the last one comes with a new id but the same
// count) only shows new texts in the rows there are. Each time the panel comes on screen the
// list scrolls just far enough to show the last step, once; it never scrolls by itself
// otherwise.
#pragma once

#include <QString>
#include <vector>

#include "app/kit/ModelView.h"

class QScrollArea;
class QVBoxLayout;

namespace lumatel {

class ChromeButton;
class HistoryStepRow;
class LookText;
class LumatelModel;
class SnapshotRow;

class HistoryPanel : public ModelView {
  Q_OBJECT

 public:
  explicit HistoryPanel(LumatelModel& model, QWidget* parent = nullptr);

  // The text shown without a picture, and the parts shown with one.
  LookText* emptyText() const { return empty_; }
  ChromeButton* takeSnapshotButton() const { return take_; }
  QScrollArea* stepList() const { return list_; }
  // The rows in use, in order.
  std::vector<HistoryStepRow*> stepRows() const;
  std::vector<SnapshotRow*> snapshotRows() const;
  // How many rows of each kind the panel has made so far.
  int rowsMade() const { return rowsMade_; }

 protected:
  QString structureKey() const override;
  void rebuild() override;
  void syncValues() override;
  void showEvent(QShowEvent* event) override;

 private:
  void scrollToLastStep();

  LumatelModel& model_;
  LookText* empty_ = nullptr;
  QWidget* body_ = nullptr;
  ChromeButton* take_ = nullptr;
  QVBoxLayout* snapshotsLayout_ = nullptr;
  QScrollArea* list_ = nullptr;
  QWidget* stepsHost_ = nullptr;
  QVBoxLayout* stepsLayout_ = nullptr;
  std::vector<HistoryStepRow*> steps_;
  std::vector<SnapshotRow*> snapshots_;
  std::size_t stepsUsed_ = 0;
  std::size_t snapshotsUsed_ = 0;
  int rowsMade_ = 0;
  bool scrollPending_ = false;
};

}  // namespace lumatel
