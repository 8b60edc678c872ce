#include "app/panels/PreviewSheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>

#include "app/kit/ChromeButton.h"
#include "app/model/LumatelModel.h"
#include "app/panels/SheetParts.h"

namespace lumatel {

PreviewSheet::PreviewSheet(LumatelModel& model, double debounceSeconds, QWidget* parent)
    : SheetView(parent), ModelSyncing(this), model_(model), debounce_(debounceSeconds) {
  watch(&model, &LumatelModel::changed);
}

void PreviewSheet::set(const std::string& id, double value) {
  if (model_.preview()) {
    model_.updatePreview([&](std::optional<LivePreview>& preview) { preview->values[id] = value; });
  }
  // Runs after the sheet too, when it comes late; the model then has no preview to draw.
  debounce_.restart([model = QPointer<LumatelModel>(&model_)] {
    if (model) model->updatePreview();
  });
}

double PreviewSheet::current(const std::string& id, double fallback) const {
  const auto& preview = model_.preview();
  if (!preview) return fallback;
  const auto found = preview->values.find(id);
  return found == preview->values.end() ? fallback : found->second;
}

QCheckBox* PreviewSheet::makePreviewToggle() {
  previewToggle_ = sheetToggle(QStringLiteral("Preview on the picture"), [this](bool on) {
    if (model_.preview()) {
      model_.updatePreview([on](std::optional<LivePreview>& preview) { preview->on = on; });
    }
    model_.updatePreview();
  });
  previewToggle_->setObjectName("previewToggle");
  return previewToggle_;
}

void PreviewSheet::addFinishButtons(QHBoxLayout* row) {
  cancel_ = addSheetButton(row, QStringLiteral("Cancel"), false, [this] { dismiss(); });
  apply_ = addSheetButton(row, QStringLiteral("Apply"), true, [this] { confirm(); });
}

void PreviewSheet::syncValues() {
  ModelSyncing::syncValues();
  showIn(previewToggle_, [this](QCheckBox* box) {
    const bool on = !model_.preview() || model_.preview()->on;
    if (box->isChecked() != on) box->setChecked(on);
  });
}

void PreviewSheet::dismiss() { model_.finishPreview(false); }

void PreviewSheet::confirm() { model_.finishPreview(true); }

}  // namespace lumatel
