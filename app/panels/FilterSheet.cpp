/*
 * Lays out the sheet of one catalogue filter in a column: title, help text, a control per
 * parameter, the preview row, the selection note and the buttons. A control writes through set()
 * and reads back through value(), which passes along the catalogue default in case the preview
 * holds nothing for the id. The filter is found by its id at each use, so the constructor, value()
 * and reset() each cope with a null definition.
 */
#include "app/panels/FilterSheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/kit/ChromeButton.h"
#include "app/kit/SliderRow.h"
#include "app/model/LumatelModel.h"
#include "app/panels/SheetParts.h"
#include "app/panels/SheetTitle.h"
#include "engine/core/FilterCatalog.h"

namespace lumatel {

// Both bounds are inclusive: a slider from 0 to 1 shows two decimals, one from -30 to 30 has a
// span of exactly 60 and shows one, and one from 0 to 100 shows none.
std::string FilterSheet::formatFor(double min, double max) {
  const double span = max - min;
  if (span <= 2.5) return "%.2f";
  if (span <= 60) return "%.1f";
  return "%.0f";
}

FilterSheet::FilterSheet(LumatelModel& model, std::string filterID, QWidget* parent)
    : PreviewSheet(model, kDebounceSeconds, parent), filterID_(std::move(filterID)) {
  setObjectName("filterSheet");
  QVBoxLayout* column = sheetColumn(this, 420);
  const FilterDef* filter = definition();
  column->addWidget(new SheetTitle(
      filter ? QString::fromStdString(filter->name) : QStringLiteral("Filter"), "camera.filters"));
  column->addWidget(sheetNote(filter ? QString::fromStdString(filter->help) : QString(), 11.5,
                              FontWeight::regular, &Look::dim));
  if (filter) {
    for (const FilterParam& param : filter->params) column->addWidget(makeControl(param));
    if (filter->params.empty()) {
      column->addWidget(sheetNote(QStringLiteral("No settings \u2014 press Apply."), 12,
                                  FontWeight::regular, &Look::text));
    }
  }
  column->addWidget(makePreviewRow());
  selectionNote_ =
      sheetNote(QStringLiteral("Only the selection changes (soft edges are respected)."), 11,
                FontWeight::regular, &Look::accent);
  column->addWidget(selectionNote_);

  auto* buttons = new QHBoxLayout;
  reset_ = addSheetButton(buttons, QStringLiteral("Reset"), false, [this] { reset(); });
  buttons->addStretch(1);
  addFinishButtons(buttons);
  column->addLayout(buttons);
  // Comes after the widgets are made: syncValues() uses selectionNote_, which has no initial value
  // until it is assigned above.
  syncNow();
}

const FilterDef* FilterSheet::definition() const { return FilterCatalog::named(filterID_); }

double FilterSheet::value(const std::string& id) const {
  // The catalogue's default, looked up again: the preview may hold no value for the id.
  double def = 0;
  if (const FilterDef* filter = definition()) {
    for (const FilterParam& param : filter->params) {
      if (param.id == id) def = param.def;
    }
  }
  // An id the filter lacks, or an unknown filter, leaves the default at 0.
  return current(id, def);
}

QWidget* FilterSheet::makeControl(const FilterParam& param) {
  // The lambdas below run long after this call, so they capture a copy of the id and not the
  // reference to the parameter.
  const std::string id = param.id;
  QWidget* control;
  if (param.kind == FilterParam::Kind::toggle) {
    auto* box = sheetToggle(QString::fromStdString(param.label),
                            [this, id](bool on) { set(id, on ? 1.0 : 0.0); });
    bindValue(box, [this, box, id] {
      showIn(box, [&](QCheckBox* b) {
        const bool on = isOn(value(id));
        if (b->isChecked() != on) b->setChecked(on);
      });
    });
    control = box;
  } else {
    auto* row = new SliderRow(
        {.label = QString::fromStdString(param.label),
         .value = {[this, id] { return value(id); }, [this, id](const double& v) { set(id, v); }},
         .range = {param.min, param.max},
         .format = formatFor(param.min, param.max)});
    bindValue(row, [this, row] { showIn(row, [](SliderRow* r) { r->syncFromBinding(); }); });
    control = row;
  }
  control->setObjectName(QString::fromStdString(id));
  controls_[id] = control;
  return control;
}

QWidget* FilterSheet::control(const std::string& id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void FilterSheet::reset() {
  const FilterDef* filter = definition();
  if (!filter) return;
  if (model_.preview()) {
    const FilterValues defaults = filter->defaults();
    model_.updatePreview([&](std::optional<LivePreview>& preview) {
      // The whole set is replaced, so a value under an id outside the defaults goes too. The check
      // for a preview above is what permits the dereference here.
      preview->values = {defaults.begin(), defaults.end()};
    });
  }
  drawNow();
}

void FilterSheet::syncValues() {
  PreviewSheet::syncValues();
  const auto document = model_.doc();
  selectionNote_->setVisible(document && document->selection() != nullptr);
}

}  // namespace lumatel
