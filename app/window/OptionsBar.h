// The one-line strip over the canvas: the current tool's symbol and name, its settings, and at
// the right-hand end whatever is pending: the transform controls while a transform runs, else
// Apply Crop and Cancel while a crop rectangle exists; then the Edit Mask switch while the
// active layer has a mask. The bar keeps no state: it reads the model and changes it through
// its properties and operations.
//
// Its structure is the tool and whether there is a transform, a crop rectangle and a mask on
// the active layer: only a change of those makes the widgets anew (and the bindings with
// them), every other change shows the new values in the widgets there are, so a slider drag
// goes on uninterrupted.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "app/kit/Binding.h"
#include "app/kit/ModelView.h"
#include "app/window/OptionSlider.h"
#include "engine/paint/BrushSettings.h"
#include "engine/tools/RetouchSettings.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;

namespace lumatel {

class ChromeButton;
class LookText;
class LumatelModel;
class MiniSwitch;
class SegmentedControl;
class SymbolView;

class OptionsBar : public ModelView {
  Q_OBJECT

 public:
  explicit OptionsBar(LumatelModel& model, QWidget* parent = nullptr);

  // The parts of the row as last built, for tests and the self-test.
  SymbolView* symbolView() const { return symbol_; }
  LookText* nameText() const { return name_; }
  const std::vector<QWidget*>& contentItems() const { return content_; }
  const std::vector<QWidget*>& pendingItems() const { return pending_; }
  MiniSwitch* editMaskSwitch() const { return editMask_; }

  // ---- The pieces tool settings are made of; each shows the model's values at every sync ----

  // The labelled slider: the label, a continuous slider `width` points wide over the range,
  // and the bound value printed by `format` followed by `suffix`.
  OptionSlider* num(const QString& label, Binding<double> value, OptionSlider::Range range,
                    double width = 110, std::string format = "%.0f", QString suffix = {});
  // The current tool's brush field and retouch field (OptionBindings.h).
  Binding<double> brushBinding(double BrushSettings::*field) const;
  Binding<double> retouchBinding(double RetouchSettings::*field) const;
  // A dim text that explains the tool; not a control.
  LookText* hint(const QString& text) const;
  // A compact chrome button that runs `action` when clicked.
  ChromeButton* button(const QString& text, std::function<void()> action) const;
  // A checkbox bound to a Bool of the model.
  QCheckBox* checkbox(const QString& text, Binding<bool> value);

  // A pop-up choice `width` points wide among `labels`, bound to the chosen label's index.
  QComboBox* choice(const QStringList& labels, Binding<int> value, double width);

  // The transform's mode picker, Apply and Cancel, placed straight into the row.
  std::vector<QWidget*> transformControls();
  // How a new selection combines with the one there is.
  SegmentedControl* selectionModePicker();

 protected:
  QString structureKey() const override;
  void rebuild() override;
  void syncValues() override;

 private:
  // The settings of the current tool, left to right.
  std::vector<QWidget*> content();
  // The layouts of the move, selection and crop tools (OptionsBarSelectTools.cpp).
  std::vector<QWidget*> moveContent();
  std::vector<QWidget*> selectionShapeContent();
  std::vector<QWidget*> magicWandContent();
  std::vector<QWidget*> quickSelectContent();
  std::vector<QWidget*> cropContent();
  // The brush, eraser and smudge (OptionsBarBrushes.cpp).
  std::vector<QWidget*> brushContent();
  // The eight retouch brushes (OptionsBarRetouch.cpp).
  std::vector<QWidget*> retouchContent();
  // Red eye, gradient, bucket, text and shape, and the tip of the view tools
  // (OptionsBarTools.cpp).
  std::vector<QWidget*> redEyeContent();
  std::vector<QWidget*> gradientContent();
  std::vector<QWidget*> bucketContent();
  std::vector<QWidget*> textContent();
  std::vector<QWidget*> shapeContent();
  std::vector<QWidget*> tipContent();

  std::vector<QWidget*> cropButtons();
  bool activeLayerHasMask() const;
  // What a bound control shows, made afresh at every value sync.
  template <class Control>
  void bindShown(Control* control, std::function<void(Control*)> show) {
    bindValue(control, [control, show = std::move(show)] { show(control); });
  }

  LumatelModel& model_;
  QHBoxLayout* row_ = nullptr;
  SymbolView* symbol_ = nullptr;
  LookText* name_ = nullptr;
  std::vector<QWidget*> content_;
  std::vector<QWidget*> pending_;
  MiniSwitch* editMask_ = nullptr;
  // Enabled only while the current picture has a selection; checked at every sync.
  QPointer<ChromeButton> cropToSelection_;
};

}  // namespace lumatel
