// A pasteboard that lives in the process alone: what tests and benchmarks copy and paste
// through.
#pragma once

#include <map>
#include <string>

#include "platform/pasteboard/Pasteboard.h"

namespace lumatel {

class MemoryPasteboard : public Pasteboard {
 public:
  void clear() override { items_.clear(); }
  void setData(std::string_view type, std::span<const std::uint8_t> data) override {
    items_.insert_or_assign(std::string(type), Bytes(data.begin(), data.end()));
  }
  std::optional<Bytes> data(std::string_view type) const override {
    const auto found = items_.find(std::string(type));
    if (found == items_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, Bytes, std::less<>> items_;
};

}  // namespace lumatel
