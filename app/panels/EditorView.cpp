/*
 * Builds the column that the layer editors fill and wires each of its controls in both directions.
 * A user's action runs the binding maker and sets the value, so the write goes to the layer as it
 * is then. The way back is a callback registered with bindValue(), which reads the value again and
 * passes through showIn() before it touches the widget. Apart from row(), the makers return their
 * control unplaced, and the derived editor puts it in the column.
 */
#include "app/panels/EditorView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "app/kit/Caption.h"
#include "app/kit/ColorWell.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"
#include "app/model/LumatelModel.h"
#include "app/panels/LayerBinding.h"

namespace lumatel {

// Nothing is synced here, because a virtual call from a base constructor does not reach the
// derived class. The derived constructor calls syncNow() once its own controls exist.
EditorView::EditorView(LumatelModel& model, const Uuid& id, const QString& caption, QWidget* parent)
    : ModelView(parent), model_(model), id_(id) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(Kit::pixels(7, buildScale()));
  column_->setAlignment(Qt::AlignTop);
  column_->addWidget(new Caption(caption), 0, Qt::AlignLeft);
  watch(&model_, &LumatelModel::changed);
}

QCheckBox* EditorView::checkBox(const char* name, const QString& label, BindingMaker<bool> value) {
  auto* box = new QCheckBox(label);
  box->setObjectName(name);
  box->setFont(qaFont(11, FontWeight::medium));
  // A click does not take the keyboard focus, so the box follows an undo at once.
  box->setFocusPolicy(Qt::TabFocus);
  // clicked comes from the user and not from setChecked(), so the sync below cannot write the
  // shown value back as a new edit, as it would with toggled.
  connect(box, &QCheckBox::clicked, this, [value](bool checked) { value().set(checked); });
  bindValue(box, [this, box, value] {
    showIn(box, [&value](QCheckBox* control) {
      const bool on = value().get();
      if (control->isChecked() != on) control->setChecked(on);
    });
  });
  return box;
}

ColorWell* EditorView::well(const char* name, const QString& help, BindingMaker<RGBA> value) {
  auto* control =
      new ColorWell({.color = wellBinding(colorBinding(fresh(std::move(value)))), .help = help});
  control->setObjectName(name);
  // Repainted only when the colour changed: most syncs come from other controls' writes.
  bindValue(control, [this, control, last = std::make_shared<std::optional<WellColor>>()] {
    showIn(control, [&last](ColorWell* w) {
      const WellColor now = w->color();
      // The optional starts empty and equals no colour, so the first sync always repaints. The
      // shared pointer keeps the last colour from one call to the next.
      if (*last == now) return;
      *last = now;
      w->refresh();
    });
  });
  return control;
}

SliderRow* EditorView::slider(Slider options) {
  auto* control = new SliderRow({.label = options.label,
                                 .value = fresh(std::move(options.value)),
                                 .range = options.range,
                                 .step = options.step,
                                 .format = options.format,
                                 .suffix = options.suffix});
  control->setObjectName(options.name);
  bindValue(control,
            [this, control] { showIn(control, [](SliderRow* r) { r->syncFromBinding(); }); });
  return control;
}

QComboBox* EditorView::picker(const char* name, std::vector<Entry> entries,
                              BindingMaker<int> value) {
  auto* box = new QComboBox;
  box->setObjectName(name);
  box->setFont(qaFont(11, FontWeight::medium));
  box->setFocusPolicy(Qt::TabFocus);
  for (const Entry& entry : entries) box->addItem(entry.text, entry.value);
  // activated reports a user's pick only; currentIndexChanged would also fire for
  // setCurrentIndex() in the sync. The written value is the item's data, so entries may stand in
  // any order.
  connect(box, &QComboBox::activated, this,
          [box, value](int index) { value().set(box->itemData(index).toInt()); });
  bindValue(box, [this, box, value] {
    showIn(box, [&value](QComboBox* control) {
      // A value without an entry gives -1, which leaves the box with nothing selected.
      const int index = control->findData(value().get());
      if (control->currentIndex() != index) control->setCurrentIndex(index);
    });
  });
  return box;
}

QWidget* EditorView::titledWell(QWidget* colorWell, const QString& title) {
  auto* pair = new QWidget;
  auto* line = new QHBoxLayout(pair);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(colorWell);
  auto* text = new QLabel(title);
  text->setFont(qaFont(11, FontWeight::medium));
  line->addWidget(text);
  return pair;
}

// The row joins the column at the call, so the order of calls is the order on screen.
QHBoxLayout* EditorView::row() {
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Kit::pixels(8, buildScale()));
  line->setAlignment(Qt::AlignVCenter);
  column_->addLayout(line);
  return line;
}

QWidget* EditorView::sliderPair(Slider left, Slider right) {
  auto* pair = new QWidget;
  auto* line = new QHBoxLayout(pair);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Kit::pixels(8, buildScale()));
  line->addWidget(slider(std::move(left)), 1);
  line->addWidget(slider(std::move(right)), 1);
  return pair;
}

}  // namespace lumatel
