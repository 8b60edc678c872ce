// The desktop's clipboard. Each write replaces the clipboard's contents with what this program
// last offered plus the new type, so the types written one after another stay together as one
// item. Without a GUI application object it holds nothing and ignores writes. On X11 the
// clipboard's contents go when the program that offered them exits.
#pragma once

#include "platform/pasteboard/Pasteboard.h"

namespace lumatel {

class SystemPasteboard : public Pasteboard {
 public:
  void clear() override;
  void setData(std::string_view type, std::span<const std::uint8_t> data) override;
  std::optional<Bytes> data(std::string_view type) const override;
};

}  // namespace lumatel
