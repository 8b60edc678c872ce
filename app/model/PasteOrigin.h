// The text copy writes beside a picture on the pasteboard: where the copied rectangle's
// top-left corner stood on its canvas, "qaro-origin:" then x, a comma and y in decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumatel {

// A position on the canvas in whole pixels.
struct PixelPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

namespace PasteOrigin {

inline constexpr std::string_view kPrefix = "qaro-origin:";

std::string text(PixelPoint origin);

// The position a text names: after the prefix, the pieces between commas (empty pieces
// dropped) that are signed decimal integers, when there are exactly two of them. A piece of
// more digits than 64 bits hold counts, held to the largest or smallest 64-bit value. None for
// every other text. Any program can write this text: callers keep the result within reach of
// the canvas themselves.
std::optional<PixelPoint> parse(std::string_view text);

}  // namespace PasteOrigin
}  // namespace lumatel
