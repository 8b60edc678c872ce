// The settings of one adjustment layer: one fixed layout per kind of adjustment, every control
// bound to one field of the layer's settings and written as an "Adjust" step, and below every
// layout the same note on what adjustment layers are. The channel the levels and curves show
// and the tonal range the colour balance shows are the view's own and survive every rebuild;
// the layout is built again when the layer, its kind, Colorize or Tint change.
//
// Auto Levels counts the picture at the history cursor with this layer hidden (so a second
// press measures the same picture as the first) and applies its one "Auto Levels" step when
// the counts arrive, only if the picture, the layer's settings and the change count are still
// as they were at the press.
#pragma once

#include <optional>

#include "app/panels/EditorView.h"
#include "app/panels/LayerBinding.h"
#include "engine/core/AdjustmentSpec.h"

class QLabel;
class QPushButton;

namespace lumatel {

class ChromeButton;
class CurvesEditor;
class HistogramView;
class SegmentedControl;

class AdjustmentEditor : public EditorView {
  Q_OBJECT

 public:
  AdjustmentEditor(LumatelModel& model, const Uuid& id, QWidget* parent = nullptr);

  // The layer's settings as they are now; none without a picture, such a layer or settings.
  std::optional<AdjustmentSpec> spec() const;

  // 0 composite, 1 red, 2 green, 3 blue; 0 shadows, 1 midtones, 2 highlights.
  int channel() const { return channel_; }
  int tone() const { return tone_; }

  // Counts the picture and sets the composite's input black and white points.
  void autoLevels();

  // Syncs at once after the histogram counts in flight have arrived, so a test or a
  // screenshot never sees a blank graph.
  void syncNow();

  // The parts of the current layout; null where it has none.
  QWidget* body() const { return body_; }
  SegmentedControl* channelPicker() const { return channelPicker_; }
  SegmentedControl* tonePicker() const { return tonePicker_; }
  HistogramView* histogram() const { return histogram_; }
  CurvesEditor* curvesEditor() const { return curves_; }
  QPushButton* presets() const { return presets_; }

 protected:
  QString structureKey() const override;
  void rebuild() override;
  void syncValues() override;

 private:
  // A binding to the field that `at` finds in the settings (a pointer, null where a stored
  // list is too short): such a field reads as the fallback and ignores writes.
  template <class T, class At>
  BindingMaker<T> field(At at, T fallback) const {
    return [this, at, fallback] {
      return bindLayer<T>(
          model_, id_, "Adjust",
          [at, fallback](const LumatelLayer& layer) -> T {
            if (!layer.adjustment) return fallback;
            const T* value = at(*layer.adjustment);
            return value ? *value : fallback;
          },
          [at](LumatelLayer& layer, const T& value) {
            if (!layer.adjustment) return;
            if (T* stored = at(*layer.adjustment)) *stored = value;
          },
          fallback);
    };
  }
  BindingMaker<double> levelsField(double LevelsChannel::*member, double fallback,
                                   double factor) const;
  BindingMaker<std::vector<CurvePoint>> curveField() const;

  void buildLayout(QVBoxLayout* column, const AdjustmentSpec& spec);
  SegmentedControl* segments(const char* name, std::vector<QString> texts, int& state);
  void resetCurve();

  int channel_ = 0;
  int tone_ = 1;
  QWidget* body_ = nullptr;
  SegmentedControl* channelPicker_ = nullptr;
  SegmentedControl* tonePicker_ = nullptr;
  HistogramView* histogram_ = nullptr;
  CurvesEditor* curves_ = nullptr;
  QPushButton* presets_ = nullptr;
};

}  // namespace lumatel
