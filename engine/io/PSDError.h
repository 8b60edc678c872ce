// The error the PSD readers raise for a feature of the file that they do not read.
#pragma once

#include <string>

#include "platform/foundation/LumatelError.h"

namespace lumatel::PSDFile {

class PSDError : public LumatelError {
 public:
  // `detail` names the feature, such as "ZIP-compressed layers".
  static PSDError unsupported(const std::string& detail) { return PSDError(detail); }

  const std::string& detail() const { return detail_; }

 private:
  explicit PSDError(const std::string& detail)
      : LumatelError("This Photoshop file uses a feature Ombrel can't read (" + detail + ")."),
        detail_(detail) {}

  std::string detail_;
};

}  // namespace lumatel::PSDFile
