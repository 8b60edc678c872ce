// The one base of every error the system reports; its what() is the user-readable text.
#pragma once

#include <stdexcept>
#include <string>

namespace lumatel {

class LumatelError : public std::runtime_error {
 public:
  explicit LumatelError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace lumatel
