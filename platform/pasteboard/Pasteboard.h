// A pasteboard holds one item as data of several types at once (a picture as PNG and TIFF, a
// short text of our own beside it). Writing starts by clearing it; readers take the type they
// understand best. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumatel {

namespace PasteboardType {
inline constexpr std::string_view png = "image/png";
inline constexpr std::string_view tiff = "image/tiff";
// Where a copied picture stood on its canvas, as UTF-8 text. Any program can write it.
inline constexpr std::string_view origin = "com.qaro.lumatel.origin";
}  // namespace PasteboardType

class Pasteboard {
 public:
  using Bytes = std::vector<std::uint8_t>;

  virtual ~Pasteboard() = default;

  // Empties the pasteboard: every type goes.
  virtual void clear() = 0;
  // Adds or replaces the data of one type, keeping the other types.
  virtual void setData(std::string_view type, std::span<const std::uint8_t> data) = 0;
  // The data of the type; none when the pasteboard holds nothing of it.
  virtual std::optional<Bytes> data(std::string_view type) const = 0;

  // Text stored as its UTF-8 bytes.
  void setText(std::string_view type, std::string_view text);
  std::optional<std::string> text(std::string_view type) const;
};

}  // namespace lumatel
