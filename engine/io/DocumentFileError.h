// The errors of reading the two tiled document files: the native document and the sibling
// painting product's document. The PSD readers raise them too.
#pragma once

#include <string>

#include "platform/foundation/LumatelError.h"

namespace lumatel {

class LumatelFileError : public LumatelError {
 public:
  enum class Kind { damaged, notLumatelFile, tooLarge };

  // `detail` names the part that failed: "manifest size", "manifest", "canvas size",
  // "tile 7", "tile 7 data", "tile 7 length".
  static LumatelFileError damaged(const std::string& detail) {
    return LumatelFileError(
        Kind::damaged, detail,
        "The Lumatel document is damaged (" + detail + "). Try File → Recover Autosaved Work.");
  }
  static LumatelFileError notLumatelFile() {
    return LumatelFileError(Kind::notLumatelFile, "", "This file is not a Lumatel document.");
  }
  static LumatelFileError tooLarge() {
    return LumatelFileError(
        Kind::tooLarge, "",
        "This picture is larger than Lumatel can open (30,000 × 30,000 pixels).");
  }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

 private:
  LumatelFileError(Kind kind, std::string detail, const std::string& message)
      : LumatelError(message), kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

class OmbrelFileError : public LumatelError {
 public:
  enum class Kind { damaged, notOmbrelFile, tooLarge };

  static OmbrelFileError damaged(const std::string& detail) {
    return OmbrelFileError(
        Kind::damaged, detail,
        "The Ombrel document is damaged (" + detail + "). Try File → Recover Autosaved Work.");
  }
  static OmbrelFileError notOmbrelFile() {
    return OmbrelFileError(Kind::notOmbrelFile, "", "This file is not an Ombrel document.");
  }
  static OmbrelFileError tooLarge() {
    return OmbrelFileError(
        Kind::tooLarge, "",
        "The canvas in this file is larger than Ombrel can open (30,000 × 30,000 pixels).");
  }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

 private:
  OmbrelFileError(Kind kind, std::string detail, const std::string& message)
      : LumatelError(message), kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

}  // namespace lumatel
