/*
 * Passes text through the virtual setData and data as raw bytes, with no conversion or check; an
 * absent type stays distinct from empty text.
 */
#include "platform/pasteboard/Pasteboard.h"

namespace lumatel {

void Pasteboard::setText(std::string_view type, std::string_view text) {
  setData(type, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> Pasteboard::text(std::string_view type) const {
  std::optional<Bytes> bytes = data(type);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace lumatel
