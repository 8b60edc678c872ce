/*
 * Carries edits from a sheet's controls into the model's live preview and times the drawing. set()
 * stores a value and waits for a pause, while the preview switch stores its state and draws at
 * once through drawNow(). Both raise the busy mark first and lower it after the model has drawn.
 * In the other direction, the model's changed signal leads to syncValues(), which puts the
 * preview's state back into the switch.
 */
#include "app/panels/PreviewSheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>

#include "app/kit/BusyMark.h"
#include "app/kit/ChromeButton.h"
#include "app/kit/KitScale.h"
#include "app/model/LumatelModel.h"
#include "app/panels/SheetParts.h"

namespace lumatel {

PreviewSheet::PreviewSheet(LumatelModel& model, double debounceSeconds, QWidget* parent)
    : SheetView(parent), ModelSyncing(this), model_(model), debounce_(debounceSeconds) {
  watch(&model, &LumatelModel::changed);
}

void PreviewSheet::set(const std::string& id, double value) {
  // The callback dereferences the optional, so it may run only when there is a preview. Without
  // one the value is dropped, but the wait below still starts and ends by hiding the busy mark.
  if (model_.preview()) {
    model_.updatePreview([&](std::optional<LivePreview>& preview) { preview->values[id] = value; });
  }
  showBehind(true);
  // Runs after the sheet too, when it comes late; the model then has no preview to draw.
  debounce_.restart([model = QPointer<LumatelModel>(&model_), self = QPointer<PreviewSheet>(this)] {
    if (model) model->updatePreview();
    if (self) self->showBehind(false);
  });
}

void PreviewSheet::drawNow() {
  showBehind(true);
  // The model draws on this thread and holds it until the preview is done, so the mark is
  // painted before it starts.
  if (busy_) busy_->repaint();
  model_.updatePreview();
  showBehind(false);
}

void PreviewSheet::showBehind(bool behind) {
  if (busy_) busy_->setVisible(behind);
}

double PreviewSheet::current(const std::string& id, double fallback) const {
  const auto& preview = model_.preview();
  if (!preview) return fallback;
  const auto found = preview->values.find(id);
  return found == preview->values.end() ? fallback : found->second;
}

QWidget* PreviewSheet::makePreviewRow() {
  previewToggle_ = sheetToggle(QStringLiteral("Preview on the picture"), [this](bool on) {
    if (model_.preview()) {
      model_.updatePreview([on](std::optional<LivePreview>& preview) { preview->on = on; });
    }
    drawNow();
  });
  previewToggle_->setObjectName("previewToggle");
  busy_ = new BusyMark;
  busy_->setObjectName("previewBusy");
  busy_->setToolTip(QStringLiteral("The picture is being brought up to date"));
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Kit::pixels(6, Kit::scale()));
  line->addWidget(previewToggle_);
  line->addWidget(busy_, 0, Qt::AlignVCenter);
  line->addStretch(1);
  return row;
}

void PreviewSheet::addFinishButtons(QHBoxLayout* row) {
  cancel_ = addSheetButton(row, QStringLiteral("Cancel"), false, [this] { dismiss(); });
  apply_ = addSheetButton(row, QStringLiteral("Apply"), true, [this] { confirm(); });
}

void PreviewSheet::syncValues() {
  ModelSyncing::syncValues();
  showIn(previewToggle_, [this](QCheckBox* box) {
    // With no preview the switch reads as on, and it is set only when it differs from that.
    const bool on = !model_.preview() || model_.preview()->on;
    if (box->isChecked() != on) box->setChecked(on);
  });
}

// Neither this nor confirm() clears the model's sheet, because finishPreview() closes it as well.
void PreviewSheet::dismiss() { model_.finishPreview(false); }

void PreviewSheet::confirm() { model_.finishPreview(true); }

}  // namespace lumatel
