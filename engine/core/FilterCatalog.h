// The fixed table of 23 filters behind the Filter menu, the adjust panel's filter buttons,
// the filter sheet and its live preview: names, categories, parameters and how a filter runs.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RGBABuffer.h"
#include "platform/foundation/NamedEnum.h"
#include "platform/imagefx/FxFilter.h"

namespace lumatel {

// The menu groups; each identifier is also the group's title.
enum class FilterCategory : std::uint8_t { blur, sharpen, noise, distort, stylize };

template <>
struct EnumNames<FilterCategory> {
  static constexpr std::array<std::string_view, 5> names{"Blur", "Sharpen", "Noise", "Distort",
                                                         "Stylize"};
};

struct FilterParam {
  // How a value reaches the filter: scalar as the number; angle entered in degrees, passed
  // in radians; centerX and centerY entered in percent of the width and height (from the left
  // and from the top), passed together as the filter's centre; toggle on from 0.5 up.
  enum class Kind : std::uint8_t { scalar, angle, centerX, centerY, toggle };

  FilterParam(std::string id, std::string label, double min, double max, double def, Kind kind)
      : id(std::move(id)), label(std::move(label)), min(min), max(max), def(def), kind(kind) {}

  std::string id;
  std::string label;
  double min;
  double max;
  double def;
  Kind kind;

  friend bool operator==(const FilterParam&, const FilterParam&) = default;
};

// Parameter values by parameter id.
using FilterValues = std::map<std::string, double, std::less<>>;

struct FilterDef {
  std::string id;
  std::string name;
  FilterCategory category;
  std::string ciName;
  std::vector<FilterParam> params;
  bool clampEdges;
  std::string help;

  // Each parameter's id mapped to its default.
  FilterValues defaults() const;

  friend bool operator==(const FilterDef&, const FilterDef&) = default;
};

// One input a filter run sets, in the order it is set.
struct FilterInput {
  std::string key;
  FxValue value;
  friend bool operator==(const FilterInput&, const FilterInput&) = default;
};

namespace FilterCatalog {

inline constexpr std::string_view kGrainFilterName = "QaroAddNoise";

// The 23 definitions in menu order, built once.
const std::vector<FilterDef>& all();

// The first entry with exactly this id; nullptr when none has it.
const FilterDef* named(std::string_view id);

// The value of `key` for one run: the map's, else the default of the definition's first
// parameter with that id, else 0. Values are not held to the parameters' ranges.
double value(const FilterDef& def, const FilterValues& values, std::string_view key);

// The inputs a run on a width x height picture sets, in order: numbers and angles (in
// radians) by key, then the centre, then the cell origin (0, 0) of the pixel and cell filters.
std::vector<FilterInput> filterInputs(const FilterDef& def, const FilterValues& values, int width,
                                      int height);

// Runs the filter on a copy of the buffer and returns the result, of the buffer's size;
// nothing when the filter cannot be made (a name the image-effects layer does not know), so a
// caller can tell an unchanged picture from a filter that never ran.
std::optional<RGBABuffer> tryApply(const FilterDef& def, const FilterValues& values,
                                   const RGBABuffer& buffer);
// The same, with an unchanged copy of the buffer when the filter cannot be made.
RGBABuffer apply(const FilterDef& def, const FilterValues& values, const RGBABuffer& buffer);

}  // namespace FilterCatalog

}  // namespace lumatel
