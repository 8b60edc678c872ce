// The capsule shown over the middle of the main view while the model reports long work: a
// spinner and the model's busy text. It takes the clicks on the capsule only; anywhere else,
// its shadow included, the mouse reaches the views below. Nothing is disabled or dimmed.
//
// The widget itself covers the capsule and its shadow and is transparent to the mouse; an
// unpainted sibling shaped like the capsule takes the clicks on it.
#pragma once

#include <QTimer>

#include "app/kit/ModelView.h"

namespace lumatel {

class LumatelModel;

class BusyIndicator : public ModelView {
  Q_OBJECT

 public:
  // `view` is the main view it is centred over and its hit area's parent.
  BusyIndicator(LumatelModel& model, QWidget* view);

  QString text() const { return text_; }
  // The capsule in the main view's coordinates.
  QRect capsuleRect() const;
  QWidget* hitArea() const { return hitArea_; }
  // Centres it again in the main view.
  void place();

 protected:
  void syncValues() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize capsuleSize() const;
  int margin() const;

  LumatelModel& model_;
  QString text_;
  QFont font_;
  QWidget* hitArea_;
  QTimer spin_;
  int step_ = 0;
};

}  // namespace lumatel
