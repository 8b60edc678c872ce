// Why a file could not be read to open it: it is not there, it is a folder, or the user may not
// read it. Data that is read but refused by every decoder is the import's own error instead.
#pragma once

#include <filesystem>
#include <string>

#include "platform/foundation/LumatelError.h"

namespace lumatel {

class OpenError : public LumatelError {
 public:
  enum class Kind { missing, folder, noPermission, unreadable };

  // The error for the path; its message names the file.
  static OpenError missing(const std::filesystem::path& file);
  static OpenError folder(const std::filesystem::path& file);
  static OpenError noPermission(const std::filesystem::path& file);
  // Any other failure of the system to read the file.
  static OpenError unreadable(const std::filesystem::path& file);

  Kind kind() const { return kind_; }

 private:
  OpenError(Kind kind, const std::string& message) : LumatelError(message), kind_(kind) {}
  Kind kind_;
};

}  // namespace lumatel
