// How a filter is registered with the layer: its published name, its inputs with their
// defaults, and the function that computes it.
#pragma once

#include <string_view>
#include <vector>

#include "platform/imagefx/FxFilter.h"

namespace lumatel {

struct FxInputSpec {
  std::string_view key;
  FxValue defaultValue;
};

// The values of one run, read by key.
class FxInputs {
 public:
  FxInputs(const std::vector<FxInputSpec>& specs, const std::vector<FxValue>& values)
      : specs_(specs), values_(values) {}
  double number(std::string_view key) const;
  PointF vector(std::string_view key) const;
  FxVector4 vector4(std::string_view key) const;

 private:
  const FxValue& find(std::string_view key) const;
  const std::vector<FxInputSpec>& specs_;
  const std::vector<FxValue>& values_;
};

struct FxFilterSpec {
  std::string_view name;
  std::vector<FxInputSpec> inputs;
  // Computes the output over the input's extent (for an infinite input, over the raster it
  // extends); the output is transparent outside.
  FxImage (*run)(const FxImage& input, const FxInputs& inputs);
  // The formats the filter works on.
  bool takesGray8 = false;
};

// Every filter of the layer, built once.
const std::vector<FxFilterSpec>& registeredFilters();

// Each family of filters adds its own.
void addBlurFilters(std::vector<FxFilterSpec>& filters);
void addColorFilters(std::vector<FxFilterSpec>& filters);
void addDirectionalBlurFilters(std::vector<FxFilterSpec>& filters);
void addMorphologyFilters(std::vector<FxFilterSpec>& filters);
void addDistortionFilters(std::vector<FxFilterSpec>& filters);
void addCellFilters(std::vector<FxFilterSpec>& filters);
void addStylizeFilters(std::vector<FxFilterSpec>& filters);
void addNoiseFilters(std::vector<FxFilterSpec>& filters);
void addSharpenFilters(std::vector<FxFilterSpec>& filters);

}  // namespace lumatel
