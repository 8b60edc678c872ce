/*
 * Turns raw form values into the arguments for a new picture with functions that keep no state and
 * report no errors, falling back to fixed values instead.
 */
#include "app/panels/NewPictureValues.h"

#include <cmath>

namespace lumatel {
namespace {

constexpr double kLargestSide = 30000;
constexpr double kMissingResolution = 72;

}  // namespace

std::int64_t wholeSide(double typed) {
  // Both range checks come before the cast, because converting a NaN or a double beyond the
  // integer's range is undefined. 1920.9 passes them and gives 1920.
  if (std::isnan(typed) || typed <= -kLargestSide) return 1;
  if (typed >= kLargestSide) return static_cast<std::int64_t>(kLargestSide);
  return static_cast<std::int64_t>(std::trunc(typed));
}

double pictureResolution(double typed) {
  return std::isfinite(typed) && typed > 0 ? typed : kMissingResolution;
}

std::optional<OmbrelColor> backgroundChoice(int choice, const OmbrelColor& secondary) {
  switch (choice) {
    case 0:
      return OmbrelColor::white;
    case 1:
      return OmbrelColor::black;
    case 2:
      return std::nullopt;
    default:
      return secondary;
  }
}

std::string pictureName(const std::string& typed) { return typed.empty() ? "Untitled" : typed; }

}  // namespace lumatel
