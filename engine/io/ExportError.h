// The error of every path that reads or writes a picture file.
#pragma once

#include <string>

#include "platform/foundation/LumatelError.h"

namespace lumatel {

class ExportError : public LumatelError {
 public:
  enum class Kind { cannotEncode, cannotRead, tooLarge };

  // The picture could not be written in the format with this display name ("JPEG", ...).
  static ExportError cannotEncode(const std::string& formatName);
  // The bytes are no picture the system reads, or a damaged one.
  static ExportError cannotRead();
  // The picture is larger than a picture may be on a side.
  static ExportError tooLarge();

  Kind kind() const { return kind_; }
  // The format's display name for cannotEncode, empty otherwise.
  const std::string& formatName() const { return formatName_; }

 private:
  ExportError(Kind kind, std::string formatName, const std::string& message)
      : LumatelError(message), kind_(kind), formatName_(std::move(formatName)) {}
  Kind kind_;
  std::string formatName_;
};

}  // namespace lumatel
