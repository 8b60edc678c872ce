// The errors of the palette files: one the readers raise for a file they cannot use, and one
// for a palette a file format cannot hold.
#pragma once

#include <string>

#include "platform/foundation/LumatelError.h"

namespace lumatel {

class PaletteError : public LumatelError {
 public:
  // `detail` says what is wrong, such as "no colors found".
  static PaletteError unreadable(const std::string& detail) { return PaletteError(detail); }

  const std::string& detail() const { return detail_; }

 private:
  explicit PaletteError(const std::string& detail)
      : LumatelError("This palette file can't be read: " + detail + "."), detail_(detail) {}

  std::string detail_;
};

class PaletteWriteError : public LumatelError {
 public:
  explicit PaletteWriteError(const std::string& message) : LumatelError(message) {}
};

}  // namespace lumatel
