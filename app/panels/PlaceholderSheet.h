// The sheets that are not built yet: each shows its own title and symbol (so the sheet's
// value shows through, the filter's name or the refinement's kind among them) and Cancel.
// Cancel ends what opening the sheet started: the filter and skin sheets end their live
// preview; the others close.
#pragma once

#include "app/model/Sheet.h"
#include "app/panels/SheetView.h"

namespace lumatel {

class ChromeButton;
class LumatelModel;
class SheetTitle;

class PlaceholderSheet : public SheetView {
  Q_OBJECT

 public:
  PlaceholderSheet(LumatelModel& model, Sheet sheet, QWidget* parent = nullptr);

  const Sheet& sheet() const { return sheet_; }
  SheetTitle* titleRow() const { return title_; }
  ChromeButton* cancelButton() const { return cancel_; }

  void dismiss() override;

 private:
  LumatelModel& model_;
  Sheet sheet_;
  SheetTitle* title_;
  ChromeButton* cancel_;
};

}  // namespace lumatel
