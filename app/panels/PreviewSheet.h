// What the filter and skin sheets share: they edit the model's live preview, which is the only
// store of the values, draw it again after a pause in the changes (or at once for the preview
// switch), and end with finishPreview: Cancel and Escape discard, Apply and Return apply. From
// a change until the picture has been drawn with it, a busy mark stands beside the switch.
#pragma once

#include <string>

#include "app/kit/ModelView.h"
#include "app/panels/PreviewDebounce.h"
#include "app/panels/SheetView.h"

class QCheckBox;
class QHBoxLayout;

namespace lumatel {

class BusyMark;
class ChromeButton;
class LumatelModel;

class PreviewSheet : public SheetView, public ModelSyncing {
  Q_OBJECT

 public:
  // Stores the value under the parameter's id (with a live preview only), then restarts the
  // wait that draws the preview.
  void set(const std::string& id, double value);
  // The value of the preview, or `fallback` when there is no preview or no such value.
  double current(const std::string& id, double fallback) const;

  QCheckBox* previewToggle() const { return previewToggle_; }
  // Shown while the picture is behind the values: waiting on the pause or being drawn.
  BusyMark* busyMark() const { return busy_; }
  ChromeButton* applyButton() const { return apply_; }
  ChromeButton* cancelButton() const { return cancel_; }

  void dismiss() override;
  void confirm() override;

 protected:
  PreviewSheet(LumatelModel& model, double debounceSeconds, QWidget* parent);

  // The preview switch with the busy mark beside it.
  QWidget* makePreviewRow();
  // Draws the preview now; the busy mark is drawn first and stays while the model draws.
  void drawNow();
  // Cancel and Apply at the end of the row.
  void addFinishButtons(QHBoxLayout* row);
  void syncValues() override;

  LumatelModel& model_;

 private:
  void showBehind(bool behind);

  Debounce debounce_;
  QCheckBox* previewToggle_ = nullptr;
  BusyMark* busy_ = nullptr;
  ChromeButton* apply_ = nullptr;
  ChromeButton* cancel_ = nullptr;
};

}  // namespace lumatel
