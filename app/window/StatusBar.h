// The one-line strip along the bottom of the main window: for now its background and the
// model's status text, cut short when it does not fit.
#pragma once

#include "app/kit/ModelView.h"

namespace lumatel {

class ElidedLabel;
class LumatelModel;

class StatusBar : public ModelView {
  Q_OBJECT

 public:
  explicit StatusBar(LumatelModel& model, QWidget* parent = nullptr);

  ElidedLabel* statusLabel() const { return status_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LumatelModel& model_;
  ElidedLabel* status_;
};

}  // namespace lumatel
