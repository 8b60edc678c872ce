// Skin smoothing over its live preview: one strength, the preview switch, Cancel and Apply.
#pragma once

#include "app/panels/PreviewSheet.h"

namespace lumatel {

class SliderRow;

class SmoothSkinSheet : public PreviewSheet {
  Q_OBJECT

 public:
  // Face finding and smoothing cost more than most filters: a longer pause.
  static constexpr double kDebounceSeconds = 0.25;
  static constexpr double kStartStrength = 45;

  explicit SmoothSkinSheet(LumatelModel& model, QWidget* parent = nullptr);

  SliderRow* strengthRow() const { return strength_; }

 private:
  SliderRow* strength_;
};

}  // namespace lumatel
