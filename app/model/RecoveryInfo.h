// The sidecar of a recovery copy: a one-line JSON record of the picture's name, file, size and
// layer count and when the copy was made, kept beside the copy so the recovery sheet can list
// it without opening the copy.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumatel::Recovery {

using Date = std::chrono::system_clock::time_point;

struct Info {
  std::string name;
  std::optional<std::string> originalPath;  // the picture's file, when it has one
  Date date;                                // when the copy was made
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t layers = 0;  // groups and everything inside them counted

  // The largest sidecar read; anything longer gets the fallback record.
  static constexpr std::size_t kMaximumBytes = 64 * 1024;

  // What a copy without a readable sidecar is listed as, dated `now`.
  static Info fallback(Date now);

  // One compact line in field order, without originalPath when there is no file, the date in
  // whole seconds in UTC ("2026-03-01T09:30:00Z") and every "/" written "\/". Text that is not
  // valid UTF-8 is written with U+FFFD where it breaks.
  std::string encoded() const;
  // Strict: every key but originalPath required, the texts as texts, the date with "Z" or a
  // "+hh:mm"/"-hh:mm" offset and no fraction, the numbers whole and not negative. Anything
  // else throws JsonDecodeError.
  static Info decode(std::string_view text);

  friend bool operator==(const Info&, const Info&) = default;
};

// The time an ISO 8601 internet date-time names in whole seconds, with "Z" or a "±hh:mm" offset;
// nothing for any other text.
std::optional<std::chrono::sys_seconds> parseDate(std::string_view text);

}  // namespace lumatel::Recovery
