// The dates of the document manifests: ISO 8601 date-times in UTC to the second, as
// "2024-05-01T09:30:00Z". Reading is strict: no fraction, no other time zone, no day that the
// month does not have.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace lumatel {

// Whole seconds: every year from 0000 to 9999 fits, as the system clock's nanoseconds do not.
using ManifestTime = std::chrono::sys_seconds;

// The time in UTC.
std::string manifestDateText(ManifestTime time);

// The time the text names, or nothing when it is not exactly of the written form.
std::optional<ManifestTime> parseManifestDate(std::string_view text);

}  // namespace lumatel
