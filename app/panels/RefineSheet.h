// The one number of a selection refinement (feather, grow, shrink, smooth or border), handed
// to the model on OK. Nothing changes in the picture before that.
#pragma once

#include <string>

#include "app/panels/SheetView.h"

namespace lumatel {

class ChromeButton;
class LumatelModel;
class SliderRow;

class RefineSheet : public SheetView {
  Q_OBJECT

 public:
  RefineSheet(LumatelModel& model, std::string kind, QWidget* parent = nullptr);

  // "Feather radius", "Smoothness", or "Pixels" for every other kind.
  static QString labelFor(const std::string& kind);

  double amount() const { return amount_; }
  SliderRow* amountRow() const { return amountRow_; }
  ChromeButton* okButton() const { return ok_; }
  ChromeButton* cancelButton() const { return cancel_; }

  void dismiss() override;
  void confirm() override;

 private:
  LumatelModel& model_;
  std::string kind_;
  double amount_ = 4;
  SliderRow* amountRow_;
  ChromeButton* ok_;
  ChromeButton* cancel_;
};

}  // namespace lumatel
