// The errors the PSD readers raise for the file itself: a feature they do not read, and damage
// the layered document's reader finds in a Photoshop file.
#pragma once

#include <string>

#include "platform/foundation/LumatelError.h"

namespace lumatel::PSDFile {

class PSDError : public LumatelError {
 public:
  enum class Kind { unsupported, damaged };

  // `detail` names the feature, such as "ZIP-compressed layers".
  static PSDError unsupported(const std::string& detail) {
    return PSDError(Kind::unsupported, detail,
                    "This Photoshop file uses a feature Lumatel can't read (" + detail + ").");
  }
  // `detail` names the part that failed, "layer record" or "channels". A Photoshop file was
  // never autosaved here, so no recovery is offered.
  static PSDError damaged(const std::string& detail) {
    return PSDError(Kind::damaged, detail, "This Photoshop file is damaged (" + detail + ").");
  }

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

 private:
  PSDError(Kind kind, const std::string& detail, const std::string& message)
      : LumatelError(message), kind_(kind), detail_(detail) {}

  Kind kind_;
  std::string detail_;
};

}  // namespace lumatel::PSDFile
