// Filters by their published names with keyed inputs: the entry point the catalogue and the
// retouch, selection and effect code use, as they would name a platform filter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/LumatelError.h"
#include "platform/graphics/Geometry.h"
#include "platform/imagefx/FxImage.h"

namespace lumatel {

struct FxFilterSpec;

// Four numbers, such as one row of a colour matrix.
struct FxVector4 {
  double x = 0;
  double y = 0;
  double z = 0;
  double w = 0;
  friend bool operator==(const FxVector4&, const FxVector4&) = default;
};

// A number, a vector such as a centre (plane coordinates, y counting up), or four numbers.
using FxValue = std::variant<double, PointF, FxVector4>;

// A key the filter does not have, a value of the wrong kind, or an image the filter cannot
// work on: mistakes of the calling code, reported rather than ignored.
class FxFilterError : public LumatelError {
 public:
  using LumatelError::LumatelError;
};

class FxFilter {
 public:
  // The registered filter of that name (exact spelling), with its inputs at their defaults;
  // nothing when the layer has none.
  static std::optional<FxFilter> named(std::string_view name);
  // Every registered name, in alphabetical order.
  static std::vector<std::string> registeredNames();

  std::string_view name() const;
  // The keys of the filter's number and vector inputs, in its own order.
  std::vector<std::string> inputKeys() const;

  void setInputImage(const FxImage& image) { input_ = image; }
  // Throws FxFilterError for a key the filter lacks or a value of another kind.
  void setValue(std::string_view key, const FxValue& value);
  FxValue value(std::string_view key) const;

  // The filtered image, computed now over the input's extent; nothing without an input
  // image. Throws FxFilterError when the filter cannot work on the input's format.
  std::optional<FxImage> outputImage() const;

 private:
  explicit FxFilter(const FxFilterSpec& spec);
  std::size_t indexOf(std::string_view key) const;

  const FxFilterSpec* spec_;
  std::vector<FxValue> values_;
  std::optional<FxImage> input_;
};

}  // namespace lumatel
