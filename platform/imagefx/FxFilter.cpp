/*
 * Keeps the table of filter specs and turns a name into a filter that can be configured and run.
 * The table is filled and sorted on first use, and lookups by name search it. A filter points at
 * its spec and holds a list of values parallel to the spec's inputs, starting from the defaults.
 * Asking for the output hands both lists to the spec's run function, which fetches its values by
 * key.
 */
#include "platform/imagefx/FxFilter.h"

#include <algorithm>
#include <string>

#include "platform/imagefx/FxFilterSpec.h"

namespace lumatel {

const std::vector<FxFilterSpec>& registeredFilters() {
  // Built once, even with several threads calling, and const afterwards, so the spec pointers that
  // filters hold stay valid.
  static const std::vector<FxFilterSpec> filters = [] {
    std::vector<FxFilterSpec> all;
    addBlurFilters(all);
    addColorFilters(all);
    addDirectionalBlurFilters(all);
    addMorphologyFilters(all);
    addDistortionFilters(all);
    addCellFilters(all);
    addStylizeFilters(all);
    addNoiseFilters(all);
    addSharpenFilters(all);
    // The binary search in FxFilter::named() relies on this order.
    std::sort(all.begin(), all.end(),
              [](const FxFilterSpec& a, const FxFilterSpec& b) { return a.name < b.name; });
    return all;
  }();
  return filters;
}

const FxValue& FxInputs::find(std::string_view key) const {
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    if (specs_[i].key == key) return values_[i];
  }
  throw FxFilterError("The filter has no input \"" + std::string(key) + "\".");
}

// std::get throws std::bad_variant_access if the input holds another kind.
double FxInputs::number(std::string_view key) const { return std::get<double>(find(key)); }

PointF FxInputs::vector(std::string_view key) const { return std::get<PointF>(find(key)); }

FxVector4 FxInputs::vector4(std::string_view key) const { return std::get<FxVector4>(find(key)); }

std::optional<FxFilter> FxFilter::named(std::string_view name) {
  const auto& filters = registeredFilters();
  const auto found = std::lower_bound(
      filters.begin(), filters.end(), name,
      [](const FxFilterSpec& spec, std::string_view wanted) { return spec.name < wanted; });
  // The search stops at the first name not below the wanted one, which may be a different name or
  // the end.
  if (found == filters.end() || found->name != name) return std::nullopt;
  return FxFilter(*found);
}

std::vector<std::string> FxFilter::registeredNames() {
  std::vector<std::string> names;
  for (const FxFilterSpec& spec : registeredFilters()) names.emplace_back(spec.name);
  return names;
}

FxFilter::FxFilter(const FxFilterSpec& spec) : spec_(&spec) {
  for (const FxInputSpec& input : spec.inputs) values_.push_back(input.defaultValue);
}

std::string_view FxFilter::name() const { return spec_->name; }

std::vector<std::string> FxFilter::inputKeys() const {
  std::vector<std::string> keys;
  for (const FxInputSpec& input : spec_->inputs) keys.emplace_back(input.key);
  return keys;
}

std::size_t FxFilter::indexOf(std::string_view key) const {
  for (std::size_t i = 0; i < spec_->inputs.size(); ++i) {
    if (spec_->inputs[i].key == key) return i;
  }
  throw FxFilterError("The filter " + std::string(spec_->name) + " has no input \"" +
                      std::string(key) + "\".");
}

void FxFilter::setValue(std::string_view key, const FxValue& value) {
  const std::size_t index = indexOf(key);
  // The default fixes an input's kind for good, so run functions can fetch it by type. The
  // messages are indexed by the variant's alternative and must follow the order of FxValue.
  if (value.index() != values_[index].index()) {
    static constexpr const char* kinds[] = {"number.", "vector.", "vector of four numbers."};
    throw FxFilterError("The input \"" + std::string(key) + "\" of " + std::string(spec_->name) +
                        " takes a " + kinds[values_[index].index()]);
  }
  values_[index] = value;
}

FxValue FxFilter::value(std::string_view key) const { return values_[indexOf(key)]; }

std::optional<FxImage> FxFilter::outputImage() const {
  if (!input_) return std::nullopt;
  if (input_->format() == FxFormat::gray8 && !spec_->takesGray8) {
    throw FxFilterError("The filter " + std::string(spec_->name) + " works on colour images only.");
  }
  return spec_->run(*input_, FxInputs(spec_->inputs, values_));
}

}  // namespace lumatel
