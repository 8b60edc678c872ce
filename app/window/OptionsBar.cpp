/*
 * Lays out one row for the current tool: its symbol and name, its settings, then the controls of a
 * pending transform or crop and the mask switch. structureKey sums up the state that decides which
 * controls exist, and rebuild makes the row from that same state, so the two must be changed
 * together. Within a row, user actions go straight to the model, and controls registered with
 * bindShown are brought back in line with it. The control pointers kept as members last until the
 * next rebuild, which deletes the widgets.
 */
#include "app/window/OptionsBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/ChromeButton.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/LookText.h"
#include "app/kit/LumatelPanel.h"
#include "app/kit/MiniSwitch.h"
#include "app/kit/SegmentedControl.h"
#include "app/model/LumatelModel.h"
#include "app/window/OptionBindings.h"

namespace lumatel {
namespace {

// The vertical capsule between the tool's name and its settings.
class BarDivider : public QWidget {
 public:
  explicit BarDivider(double scale) {
    // Mouse events pass through the divider to the widget below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // At least one pixel wide, so a small scale cannot round the divider away.
    setFixedSize(std::max(1, Kit::pixels(1.5, scale)), Kit::pixels(22, scale));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush((Look::current().metalMid * 0.4).color());
    // Half the width as radius makes both ends fully round.
    const double radius = width() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
  }
};

// A segmented control reads its choice as it paints: it is repainted when the choice changed.
std::function<void(SegmentedControl*)> repaintOnChange(std::function<int()> choice) {
  // The closure carries its own memory of the last choice, so one made for each control keeps them
  // apart. Starting at -1 makes the first call repaint for a choice of 0 or more.
  return [choice = std::move(choice), shown = -1](SegmentedControl* control) mutable {
    const int now = choice();
    if (now == shown) return;
    shown = now;
    control->update();
  };
}

}  // namespace

OptionsBar::OptionsBar(LumatelModel& model, QWidget* parent) : ModelView(parent), model_(model) {
  setObjectName("optionsBar");
  const double scale = buildScale();
  // A row of 26 points inside 7 on every side.
  auto* row = new QWidget;
  row->setFixedHeight(Kit::pixels(26, scale));
  row_ = new QHBoxLayout(row);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(Kit::pixels(12, scale));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new LumatelPanel(row, 16, 7));
  // 26 points of row and 7 above and below make 40; the three numbers must change together.
  setFixedHeight(Kit::pixels(40, scale));
  watch(&model_, &LumatelModel::changed);
  // row_ has to exist by now, since rebuild empties and fills that layout.
  syncNow();
}

// Gives false without a document, without an active layer, and when the active ID leads to no
// path, so callers need no tests of their own.
bool OptionsBar::activeLayerHasMask() const {
  const auto document = model_.doc();
  if (!document) return false;
  const std::optional<IndexPath> path =
      document->activeID() ? document->path(*document->activeID()) : std::nullopt;
  return path && document->layer(*path).hasMask();
}

// The tool's raw name followed by three marks in fixed places: a tool with no transform, no crop
// and a masked active layer ends in "--M". Setting values stay out of the key on purpose: they
// change during a slider drag, and a rebuild would delete the slider in use. A new condition in
// rebuild that adds or drops a control needs its mark here.
QString OptionsBar::structureKey() const {
  const std::string_view tool = rawValue(model_.tool());
  QString key = QString::fromLatin1(tool.data(), qsizetype(tool.size()));
  key += model_.transform() ? QLatin1Char('T') : QLatin1Char('-');
  key += model_.cropRect() ? QLatin1Char('C') : QLatin1Char('-');
  key += activeLayerHasMask() ? QLatin1Char('M') : QLatin1Char('-');
  return key;
}

void OptionsBar::rebuild() {
  // takeAt hands the item over to the caller, and deleting a layout item does not delete its
  // widget, so both are deleted. Spacers have no widget, and deleting null does nothing.
  while (QLayoutItem* item = row_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // The widgets behind these are gone now. Clearing them first means that a row without such a
  // control leaves null, which is what syncValues tests.
  content_.clear();
  pending_.clear();
  editMask_ = nullptr;
  cropToSelection_ = nullptr;
  const double scale = buildScale();
  const Tool tool = model_.tool();

  symbol_ = new SymbolView(std::string(toolSymbol(tool)), 14, Look::current().accent.color());
  row_->addWidget(symbol_);
  name_ = new LookText(QString::fromUtf8(toolName(tool).data(), qsizetype(toolName(tool).size())),
                       qaFont(13, FontWeight::heavy), &Look::text);
  row_->addWidget(name_);
  row_->addWidget(new BarDivider(scale));

  content_ = content();
  for (QWidget* item : content_) row_->addWidget(item);
  // With a row spacing of 12 points this spacer comes to 4 - 12 = -8, which counts against the
  // spacing that the layout adds by itself.
  row_->addSpacing(Kit::pixels(4, scale) - row_->spacing());
  row_->addStretch(1);

  // A transform goes before a crop: if both are pending, the crop buttons stay out of the row
  // until the transform has ended.
  if (model_.transform()) {
    pending_ = transformControls();
  } else if (model_.cropRect()) {
    pending_ = cropButtons();
  }
  for (QWidget* item : pending_) row_->addWidget(item);

  if (activeLayerHasMask()) {
    editMask_ = new MiniSwitch(QStringLiteral("Edit Mask"), qaFont(11, FontWeight::bold),
                               QStringLiteral("On: brushes and filters change the layer mask "
                                              "(black hides, white shows)"));
    // clicked is sent for the user's clicks and not for setChecked, so bringing the switch in line
    // with the model below does not write back to it.
    connect(editMask_, &QAbstractButton::clicked, this,
            [this](bool on) { model_.setEditMask(on); });
    bindShown<MiniSwitch>(editMask_, [this](MiniSwitch* toggle) {
      if (toggle->isChecked() != model_.editMask()) toggle->setChecked(model_.editMask());
    });
    row_->addWidget(editMask_);
  }
}

void OptionsBar::syncValues() {
  ModelView::syncValues();
  // Null when the current row has no such control. Otherwise it can be used just while a document
  // with a selection exists; a selection is not part of the structure key, so this is updated here
  // and not by a rebuild.
  if (cropToSelection_) {
    const auto document = model_.doc();
    cropToSelection_->setEnabled(document && document->selection());
  }
}

// Chooses the builder by tool; tools that share a builder get the same kind of row. The widgets
// come back in the order in which rebuild adds them, and the row's layout then gives them their
// parent.
std::vector<QWidget*> OptionsBar::content() {
  switch (model_.tool()) {
    case Tool::move:
      return moveContent();
    case Tool::marquee:
    case Tool::ellipse:
    case Tool::lasso:
    case Tool::polygonLasso:
      return selectionShapeContent();
    case Tool::magicWand:
      return magicWandContent();
    case Tool::quickSelect:
      return quickSelectContent();
    case Tool::crop:
      return cropContent();
    case Tool::brush:
    case Tool::eraser:
    case Tool::smudge:
      return brushContent();
    case Tool::clone:
    case Tool::heal:
    case Tool::spotHeal:
    case Tool::dodge:
    case Tool::burn:
    case Tool::sponge:
    case Tool::blur:
    case Tool::sharpen:
      return retouchContent();
    case Tool::redEye:
      return redEyeContent();
    case Tool::gradient:
      return gradientContent();
    case Tool::bucket:
      return bucketContent();
    case Tool::text:
      return textContent();
    case Tool::shape:
      return shapeContent();
    case Tool::eyedropper:
    case Tool::hand:
    case Tool::zoom:
      return tipContent();
  }
  // Reached for a tool value without a case above; the row then shows the name and no settings.
  // Leaving out a default lets compilers warn when a new tool is not handled.
  return {};
}

std::vector<QWidget*> OptionsBar::cropButtons() {
  auto* apply = new ChromeButton(QStringLiteral("Apply Crop"), true, true);
  connect(apply, &QAbstractButton::clicked, this, [this] { model_.applyCrop(); });
  auto* cancel = button(QStringLiteral("Cancel"), [this] {
    // The rectangle is cleared before the overlay is updated, so the overlay is refreshed from the
    // new state. There may be no canvas to tell.
    model_.setCropRect(std::nullopt);
    if (const auto canvas = model_.canvas()) canvas->updateOverlay();
  });
  return {apply, cancel};
}

// ---- Shared pieces ----

OptionSlider* OptionsBar::num(const QString& label, Binding<double> value,
                              OptionSlider::Range range, double width, std::string format,
                              QString suffix) {
  auto* slider = new OptionSlider({.label = label,
                                   .value = std::move(value),
                                   .range = range,
                                   .width = width,
                                   .format = std::move(format),
                                   .suffix = std::move(suffix)});
  // The slider writes through its own binding; this registers the other direction, which shows the
  // model's value in it.
  bindShown<OptionSlider>(slider, [](OptionSlider* row) { row->syncFromBinding(); });
  return slider;
}

Binding<double> OptionsBar::brushBinding(double BrushSettings::*field) const {
  // The namespace is needed: inside the class, the plain name finds this member and hides the free
  // function.
  return lumatel::brushBinding(model_, field);
}

Binding<double> OptionsBar::retouchBinding(double RetouchSettings::*field) const {
  return lumatel::retouchBinding(model_, field);
}

LookText* OptionsBar::hint(const QString& text) const {
  return new LookText(text, qaFont(11), &Look::dim);
}

ChromeButton* OptionsBar::button(const QString& text, std::function<void()> action) const {
  auto* made = new ChromeButton(text, false, true);
  // With the bar as context, the connection ends when either the button or the bar is destroyed,
  // so an action may capture the bar.
  connect(made, &QAbstractButton::clicked, this, std::move(action));
  return made;
}

QCheckBox* OptionsBar::checkbox(const QString& text, Binding<bool> value) {
  auto* box = new QCheckBox(text);
  box->setFont(qaFont(11.5));
  box->setFocusPolicy(Qt::TabFocus);
  // Listens to clicked and not toggled, so the setChecked below cannot set off a write. The
  // lambdas copy the getter and the setter, because the binding itself ends with this call.
  connect(box, &QCheckBox::clicked, this, [set = value.set](bool on) { set(on); });
  bindShown<QCheckBox>(box, [get = value.get](QCheckBox* shown) {
    if (shown->isChecked() != get()) shown->setChecked(get());
  });
  return box;
}

// The bound number is a position in labels, counted from 0: three labels stand for 0, 1 and 2. The
// labels must therefore stay in the order that the binding's numbers expect.
QComboBox* OptionsBar::choice(const QStringList& labels, Binding<int> value, double width) {
  auto* box = new QComboBox;
  box->addItems(labels);
  box->setFont(qaFont(11.5));
  box->setFocusPolicy(Qt::TabFocus);
  box->setFixedWidth(Kit::pixels(width, buildScale()));
  // activated is sent when the user picks an item, also the one already shown, and not when code
  // sets the index, so the update below does not write back.
  connect(box, &QComboBox::activated, this, [set = value.set](int index) { set(index); });
  bindShown<QComboBox>(box, [get = value.get](QComboBox* shown) {
    if (shown->currentIndex() != get()) shown->setCurrentIndex(get());
  });
  return box;
}

std::vector<QWidget*> OptionsBar::transformControls() {
  // The picker shows the model's mode; a choice asks the model to switch, which changes it.
  auto* mode = new SegmentedControl(
      {.segments = {{.text = QStringLiteral("Free"), .value = int(TransformMode::free)},
                    {.text = QStringLiteral("Perspective"),
                     .value = int(TransformMode::perspective)},
                    {.text = QStringLiteral("Warp"), .value = int(TransformMode::warp)}},
       .value = {[this] { return int(model_.transformMode()); },
                 [this](const int& chosen) {
                   // The segment values are made from the same enum, so the number turns back into
                   // one of its modes.
                   model_.setTransformMode(static_cast<TransformMode>(chosen));
                 }},
       .width = 230});
  // The picker reads the mode while painting, so a mode changed elsewhere needs a repaint to show.
  bindShown<SegmentedControl>(mode,
                              repaintOnChange([this] { return int(model_.transformMode()); }));
  auto* apply = new ChromeButton(QStringLiteral("Apply"), true, true);
  connect(apply, &QAbstractButton::clicked, this, [this] { model_.applyTransform(); });
  auto* cancel = button(QStringLiteral("Cancel"), [this] { model_.cancelTransform(); });
  return {mode, apply, cancel};
}

// The mode lives in the model and not in the picker, so it stays as it was when a rebuild replaces
// this control.
SegmentedControl* OptionsBar::selectionModePicker() {
  // The help text is also given as the segment's text, beside its symbol.
  const auto segment = [](const char* symbol, const char* help, SelectionOp op) {
    return SegmentedControl::Segment{.text = QString::fromUtf8(help),
                                     .symbol = symbol,
                                     .help = QString::fromUtf8(help),
                                     .value = int(op)};
  };
  auto* picker = new SegmentedControl(
      {.segments = {segment("square", "New selection", SelectionOp::replace),
                    segment("plus.square", "Add (or hold Shift)", SelectionOp::add),
                    segment("minus.square", "Subtract (or hold Alt)", SelectionOp::subtract),
                    segment("square.on.square.intersection.dashed", "Intersect (Shift + Alt)",
                            SelectionOp::intersect)},
       .value = {[this] { return int(model_.selectionMode()); },
                 [this](const int& chosen) {
                   model_.setSelectionMode(static_cast<SelectionOp>(chosen));
                 }},
       .width = 150});
  // Repaints when the mode has changed since the last look, whether by this picker or elsewhere.
  bindShown<SegmentedControl>(picker,
                              repaintOnChange([this] { return int(model_.selectionMode()); }));
  return picker;
}

}  // namespace lumatel
