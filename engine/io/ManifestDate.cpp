/*
 * Converts times in whole seconds to fixed-width UTC text and back. Writing splits the time into a
 * calendar day and a time of day; reading checks the length and separators, then the digits, then
 * the ranges, and builds a time only from values that passed them all.
 */
#include "engine/io/ManifestDate.h"

#include <cstdio>

namespace lumatel {
namespace {

// The value of `count` decimal digits at `text[at]`, or -1 when one of them is not a digit.
int digits(std::string_view text, std::size_t at, std::size_t count) {
  // The range is not tested here; the caller has already made sure the text is long enough.
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::string manifestDateText(ManifestTime time) {
  using namespace std::chrono;
  // Rounds down, not towards zero, so one second before 1970 gives 1969-12-31 and 23:59:59.
  const auto day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(time - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

std::optional<ManifestTime> parseManifestDate(std::string_view text) {
  using namespace std::chrono;
  // YYYY-MM-DDTHH:MM:SSZ
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z') {
    return std::nullopt;
  }
  const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
  const int h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
  if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0) return std::nullopt;
  // A leap second written as 60 is refused, and so is hour 24.
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  const year_month_day date{year(y), month(static_cast<unsigned>(mo)),
                            day(static_cast<unsigned>(d))};
  // Catches month 0 or 13 and days such as 30 February, which the digit tests let through.
  if (!date.ok()) return std::nullopt;
  return sys_days(date) + hours(h) + minutes(mi) + std::chrono::seconds(s);
}

}  // namespace lumatel
