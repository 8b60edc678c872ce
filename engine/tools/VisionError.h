// The error of subject selection: the typed error the model shows in an alert.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/foundation/LumatelError.h"

namespace lumatel::SelectionTools {

class VisionError : public LumatelError {
 public:
  enum class Kind { notAvailable, noSubject };

  // Kept for callers that name every case: nothing raises it, as the segmenter always runs
  // on this computer.
  static VisionError notAvailable() { return VisionError(Kind::notAvailable); }
  static VisionError noSubject() { return VisionError(Kind::noSubject); }

  Kind kind() const { return kind_; }
  // The text for the user, never empty: the same as what().
  std::string errorDescription() const { return what(); }

  friend bool operator==(const VisionError& a, const VisionError& b) { return a.kind_ == b.kind_; }

 private:
  explicit VisionError(Kind kind) : LumatelError(description(kind)), kind_(kind) {}
  static std::string description(Kind kind) {
    return kind == Kind::notAvailable
               ? "Subject detection needs on-device vision, which this computer does not have."
               : "No clear subject was found in this picture. Try Quick Select or the Lasso "
                 "instead.";
  }

  Kind kind_;
};

}  // namespace lumatel::SelectionTools

// Equal errors hash alike: the case's index (0 or 1) is what is hashed.
template <>
struct std::hash<lumatel::SelectionTools::VisionError> {
  std::size_t operator()(const lumatel::SelectionTools::VisionError& error) const noexcept {
    return std::hash<int>{}(static_cast<int>(error.kind()));
  }
};
