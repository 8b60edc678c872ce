/*
 * Writes a canvas position as prefixed text and reads it back. Parsing cuts the text at its
 * commas, passes each non-empty piece to integer() and accepts the result only when two numbers
 * remain.
 */
#include "app/model/PasteOrigin.h"

#include <limits>
#include <vector>

namespace lumatel::PasteOrigin {

namespace {

// An optional sign and at least one ASCII digit, nothing else; saturating at 64 bits.
std::optional<std::int64_t> integer(std::string_view piece) {
  bool negative = false;
  if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
    negative = piece.front() == '-';
    piece.remove_prefix(1);
  }
  // Refuses a lone sign as well as an empty piece.
  if (piece.empty()) return std::nullopt;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Accumulated towards the sign, so the smallest value is reached without overflow.
  std::int64_t value = 0;
  bool saturated = false;
  for (const char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    // Later digits no longer change the value, but the loop goes on so that a stray character
    // after them still refuses the piece.
    if (saturated) continue;
    const int digit = c - '0';
    if (negative) {
      if (value < (kMin + digit) / 10) {
        saturated = true;
        value = kMin;
        continue;
      }
      value = value * 10 - digit;
    } else {
      // Tested before multiplying, as signed overflow is undefined. With value 922337203685477580,
      // a 7 gives exactly kMax, while an 8 lowers the bound to 922337203685477579 and saturates.
      if (value > (kMax - digit) / 10) {
        saturated = true;
        value = kMax;
        continue;
      }
      value = value * 10 + digit;
    }
  }
  return value;
}

}  // namespace

std::string text(PixelPoint origin) {
  return std::string(kPrefix) + std::to_string(origin.x) + "," + std::to_string(origin.y);
}

std::optional<PixelPoint> parse(std::string_view text) {
  if (!text.starts_with(kPrefix)) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  std::vector<std::int64_t> numbers;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view piece = text.substr(0, comma);
    if (!piece.empty()) {
      if (const auto value = integer(piece)) numbers.push_back(*value);
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // Refused pieces do not count: "3,x,4" gives (3, 4), but "3, 4" gives none because of the space.
  if (numbers.size() != 2) return std::nullopt;
  return PixelPoint{numbers[0], numbers[1]};
}

}  // namespace lumatel::PasteOrigin
