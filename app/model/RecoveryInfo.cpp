/*
 * Writes a recovery copy's sidecar as one line of JSON and reads it back strictly. Decoding throws
 * at the first field that does not fit, so a caller gets a whole record or none, and the fallback
 * supplies a record for a copy that must be listed all the same. Dates go through the manifest's
 * date functions, to which parseDate adds numeric offsets.
 */
#include "app/model/RecoveryInfo.h"

#include "engine/io/ManifestDate.h"
#include "platform/foundation/Json.h"

namespace lumatel::Recovery {

namespace {

std::int64_t countOf(const Json& record, std::string_view key) {
  const auto value = strictGet<std::int64_t>(record, key);
  if (value < 0) throw JsonDecodeError("\"" + std::string(key) + "\" is negative");
  return value;
}

// Gives -1 unless both characters are ASCII digits. The caller must make sure that at + 1 lies
// inside the text.
int twoDigits(std::string_view text, std::size_t at) {
  const char high = text[at], low = text[at + 1];
  if (high < '0' || high > '9' || low < '0' || low > '9') return -1;
  return (high - '0') * 10 + (low - '0');
}

}  // namespace

Info Info::fallback(Date now) { return Info{"Recovered picture", std::nullopt, now, 0, 0, 0}; }

std::string Info::encoded() const {
  Json record;
  record["name"] = name;
  if (originalPath) record["originalPath"] = *originalPath;
  // The fraction is dropped, so a copy made at 09:30:00.9 reads back as 09:30:00.
  record["date"] = manifestDateText(std::chrono::floor<std::chrono::seconds>(date));
  record["width"] = width;
  record["height"] = height;
  record["layers"] = layers;
  // The replace handler keeps dump from throwing on a name or path that is not valid UTF-8.
  std::string text = record.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The stored form escapes every forward slash. Keys, numbers and the date hold none, so each
  // one found stands inside a string.
  std::string escaped;
  escaped.reserve(text.size() + 16);
  for (const char c : text) {
    if (c == '/') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

Info Info::decode(std::string_view text) {
  if (text.size() > kMaximumBytes) throw JsonDecodeError("the record is too long");
  const Json record = requireObject(parseJson(text), "the record");
  Info info;
  info.name = strictGet<std::string>(record, "name");
  info.originalPath = strictGetIfPresent<std::string>(record, "originalPath");
  const auto date = parseDate(strictGet<std::string>(record, "date"));
  if (!date) throw JsonDecodeError("\"date\" is not an internet date-time");
  info.date = *date;
  info.width = countOf(record, "width");
  info.height = countOf(record, "height");
  info.layers = countOf(record, "layers");
  return info;
}

std::optional<std::chrono::sys_seconds> parseDate(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS followed by Z or ±hh:mm.
  if (text.size() == 20) return parseManifestDate(text);
  // A length of exactly 25 keeps every index used below inside the text.
  if (text.size() != 25 || (text[19] != '+' && text[19] != '-') || text[22] != ':') {
    return std::nullopt;
  }
  const int hours = twoDigits(text, 20), minutes = twoDigits(text, 23);
  if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59) return std::nullopt;
  // The clock time is read as if it were UTC and the offset then taken out: 10:30:00+01:00 becomes
  // 10:30 less one hour, 09:30:00Z.
  const auto local = parseManifestDate(std::string(text.substr(0, 19)) + "Z");
  if (!local) return std::nullopt;
  const std::chrono::seconds offset = std::chrono::hours(hours) + std::chrono::minutes(minutes);
  return text[19] == '+' ? *local - offset : *local + offset;
}

}  // namespace lumatel::Recovery
